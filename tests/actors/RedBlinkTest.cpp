#include "actors/RedBlink.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/io/Comfort.h"
#include "platform/loop/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"
#include "support/CaseName.h"
#include "support/Harness.h"

namespace bw {
namespace {

constexpr float kDt = test::Harness::kFrame;

bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Blinks a sprite as a step of its own routine, as the hero's hit and the wizard defeated do, and
// notes when its routine went on after the blinks.
class Blinker : public Behaviour {
 public:
  Ref<SpriteRenderer> sprite;
  int blinks = 0;
  double continuedAt = -1;

  void begin() { startRoutine(run()); }

 private:
  Routine run() {
    co_await RedBlink::Run(sprite, blinks);
    continuedAt = engine().time().time();
  }
};

struct Case {
  std::string name;
  int blinks;
  bool reducedMotion;
};

class RedBlinkTimes : public testing::TestWithParam<Case> {};

// Frame by frame: the sprite turns to the tint `blinks` times, each tint and each gap lasts half a
// blink, it ends white, and the caller goes on once the last blink is over.
TEST_P(RedBlinkTimes, BlinksTheGivenTimesOnGameTimeAndEndsWhite) {
  const Case c = GetParam();
  Comfort::setReducedMotion(c.reducedMotion);
  test::Harness h;
  SceneObject& o = h.make("Blinking");
  auto& sprite = o.addComponent<SpriteRenderer>();
  auto& blinker = o.addComponent<Blinker>();
  blinker.sprite = &sprite;
  blinker.blinks = c.blinks;
  h.step();

  const Color tint = c.reducedMotion ? Color{1, 0.65f, 0.65f, 1} : Color{1, 0, 0, 1};
  const Color gap = c.reducedMotion ? Color{1, 1, 1, 0.6f} : Color::clear();
  EXPECT_TRUE(same(RedBlink::tint(), tint));
  EXPECT_TRUE(same(RedBlink::gap(), gap));

  const double start = h.engine().time().time();
  blinker.begin();
  EXPECT_TRUE(same(sprite.color, tint)) << "the first tint shows at once";

  int tints = 1;
  Color last = sprite.color;
  double changedAt = start;
  const double total = 2 * RedBlink::kHalf * c.blinks;
  while (blinker.continuedAt < 0 && h.engine().time().time() < start + total + 1) {
    h.step();
    const double now = h.engine().time().time();
    if (same(sprite.color, last)) continue;
    if (!same(sprite.color, Color::white())) {
      // Each tint and each gap lasts half a blink, to the frame.
      EXPECT_NEAR(now - changedAt, RedBlink::kHalf, kDt + 1e-6) << "at " << now - start << " s";
    }
    if (same(sprite.color, tint)) ++tints;
    last = sprite.color;
    changedAt = now;
  }
  EXPECT_EQ(tints, c.blinks);
  EXPECT_TRUE(same(sprite.color, Color::white()));
  ASSERT_GE(blinker.continuedAt, 0) << "the caller never went on";
  EXPECT_NEAR(blinker.continuedAt - start, total, 2 * static_cast<float>(c.blinks) * kDt + 1e-6);

  h.step(30);
  EXPECT_TRUE(same(sprite.color, Color::white())) << "nothing tints the sprite after the blinks";
  Comfort::reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, RedBlinkTimes,
                         testing::Values(Case{"a hit of the hero", 4, false}, Case{"the wizard defeated", 8, false},
                                         Case{"a hit with reduced motion", 4, true}),
                         test::ByName());

// The hero blinks on its own sprite: the routine stops with its object, mid-blink, and frees its
// frames with it.
TEST(RedBlink, DiesWithItsObjectMidBlink) {
  test::Harness h;
  const std::size_t framesBefore = Routine::liveFrames();
  SceneObject& o = h.make("Hero");
  auto& sprite = o.addComponent<SpriteRenderer>();
  auto& blinker = o.addComponent<Blinker>();
  blinker.sprite = &sprite;
  blinker.blinks = 4;
  h.step();
  blinker.begin();
  EXPECT_GT(Routine::liveFrames(), framesBefore);
  h.run(0.35);
  h.engine().destroy(&o);
  h.step(60);
  EXPECT_EQ(Routine::liveFrames(), framesBefore) << "the blinking routine's frames must be freed";
  EXPECT_EQ(h.errors(), 0);
}

// The sprite may go while another object's routine blinks it: the rest of the blinks keep their
// time on nothing, and the caller goes on when they would have ended.
TEST(RedBlink, ASpriteGoneMidBlinkIsSkippedAndTheBlinksKeepTheirTime) {
  test::Harness h;
  SceneObject& shown = h.make("Shown");
  auto& sprite = shown.addComponent<SpriteRenderer>();
  SceneObject& host = h.make("Host");
  auto& blinker = host.addComponent<Blinker>();
  blinker.sprite = &sprite;
  blinker.blinks = 8;
  h.step();
  const double start = h.engine().time().time();
  blinker.begin();
  h.run(0.45);
  h.engine().destroy(&shown);
  h.run(2);
  EXPECT_EQ(h.errors(), 0);
  ASSERT_GE(blinker.continuedAt, 0);
  EXPECT_NEAR(blinker.continuedAt - start, 8 * 2 * RedBlink::kHalf, 16 * kDt + 1e-6);
}

}  // namespace
}  // namespace bw
