#include "gameplay/ArchetypePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/ScoreEvent.h"
#include "core/SpellEvent.h"
#include "core/Utilities.h"
#include "gameplay/ArchetypeProjectile.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "spells/PowerUpUnderlay.h"
#include "support/DumpedFields.h"
#include "support/Harness.h"

namespace bw {

// Reaches the hero's own counters, as the power-up reactions would set them.
struct ArchetypePlayerProbe {
  static void scatter(ArchetypePlayer& p, int levels) {
    p._scatterShootOn = levels > 0;
    p._scatterShoot = levels;
  }
  static void bubbleScale(ArchetypePlayer& p, Vector3 s) { p._bubbleScale = s; }
  static void levels(ArchetypePlayer& p, int scatter, int speed, int big) {
    p._scatterShoot = scatter;
    p._speedShoot = speed;
    p._bigShoot = big;
    p._powerUpState = scatter + speed + big;
  }
  static std::vector<int> levels(const ArchetypePlayer& p) { return {p._scatterShoot, p._speedShoot, p._bigShoot}; }
  static const std::vector<float>& dirs(const ArchetypePlayer& p) { return p._dirs; }
  static Vector3 bubbleScale(const ArchetypePlayer& p) { return p._bubbleScale; }
  static Vector3 bubbleDefault(const ArchetypePlayer& p) { return p._bubbleDefault; }
  static PowerUpUnderlay* underlay(const ArchetypePlayer& p) { return p._underlay.get(); }
};

namespace {

// A binary fraction: 32 frames make exactly the default half-second interval.
constexpr float kDt = 1.f / 64;

// One fired bubble as the template saw it being built.
struct Shot {
  std::int64_t frame;
  Ref<SceneObject> bubble;
};

// A level in play: a main camera of orthographic size 9.6 on the 1080 x 1920 screen, so that one
// pixel is 0.01 world units and the screen's centre (540, 960) is the world origin; the view runs
// x -5.4..5.4 and y -9.6..9.6.
class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    GameConfig::GamePaused = false;
    Engine::current().resources().setRoots({BW_CONTENT_DIR});
    SceneObject& cam = h.make("Main Camera");
    cam.transform().setPosition({0, 0, -10});
    Camera& camera = cam.addComponent<Camera>();
    camera.orthographicSize = 9.6f;
    camera.main = true;
  }
  void TearDown() override {
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  ObjectTemplate bubbleTemplate(bool withProjectile = true) {
    return ObjectTemplate("Bubble", [this, withProjectile] {
      auto o = std::make_unique<SceneObject>("Bubble");
      o->setTag("Bubble");
      o->addComponent<Body>();
      o->addComponent<SphereCollider>(2.5f);
      if (withProjectile) o->addComponent<ArchetypeProjectile>();
      shots.push_back({h.engine().time().frameCount(), Ref<SceneObject>(o.get())});
      return o;
    });
  }

  // The hero under a root of its own, as in a level, with a picture and an animation.
  ArchetypePlayer& makeHero(Vector3 at = {0, -5, 0}, bool withBubble = true) {
    SceneObject& root = h.make("Hero Root");
    SceneObject& hero = h.engine().createObject("Hero", &root);
    hero.setTag("Player");
    hero.transform().setPosition(at);
    hero.addComponent<SpriteRenderer>();
    Animator& animator = hero.addComponent<Animator>();
    animator.speed = 0.5f;  // neither value the hero sets, so a test can tell it was not touched
    auto& p = hero.addComponent<ArchetypePlayer>();
    if (withBubble) p.Bubble = bubbleTemplate();
    return p;
  }

  // The finger on a world point (the screen maps 100 pixels to a world unit).
  void fingerAt(float wx, float wy) { h.touch({540 + wx * 100, 960 + wy * 100}); }

  test::Harness h;
  std::vector<Shot> shots;
};

TEST_F(HeroTest, CreationPlacesTheHeroAtItsDepthAndHangsTheRingsUnderIt) {
  ArchetypePlayer& p = makeHero({1.5f, -4, 3});
  EXPECT_EQ(p.transform().position(), (Vector3{1.5f, -4, -0.5f}));
  EXPECT_EQ(p.Strength, p.BubbleInitialStrength);
  EXPECT_EQ(ArchetypePlayerProbe::bubbleScale(p), (Vector3{0.12f, 0.12f, 0.22f}));
  EXPECT_EQ(ArchetypePlayerProbe::bubbleDefault(p), (Vector3{0.12f, 0.12f, 0.22f}));
  EXPECT_FALSE(p.PoweredUp());
  PowerUpUnderlay* rings = ArchetypePlayerProbe::underlay(p);
  ASSERT_NE(rings, nullptr);
  EXPECT_EQ(rings->object().parent(), &p.object());
  EXPECT_EQ(rings->transform().localPosition(), Vector3::zero());
  EXPECT_EQ(rings->ringIndex(), -1);
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(HeroTest, StrengthStartsAtTheSceneValue) {
  // As a scene file sets it: the field is written before the hero joins the scene.
  auto tree = std::make_unique<SceneObject>("Hero");
  auto& p = tree->addComponent<ArchetypePlayer>();
  p.BubbleInitialStrength = 4;
  h.engine().adopt(std::move(tree));
  EXPECT_EQ(p.Strength, 4);
}

// The exact motion of a critically damped spring that starts at rest `d` away from its target:
// d (1 + w t) e^(-w t), with w = 2 / smoothing time.
float springOffset(float d, float smoothTime, float t) {
  const float w = 2.f / smoothTime;
  return d * (1 + w * t) * std::exp(-w * t);
}

TEST_F(HeroTest, FollowsTheFingerOneAndAHalfUnitsAboveItWithACriticallyDampedSpring) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  fingerAt(2, -3);  // target (2, -1.5)
  float lastDistance = 1e9f;
  for (int frame = 1; frame <= 64; ++frame) {
    h.step(1, kDt);
    const Vector3 at = p.transform().position();
    const float t = static_cast<float>(frame) * kDt;
    SCOPED_TRACE(frame);
    EXPECT_NEAR(at.x, 2 + springOffset(-2, 0.1f, t), 0.02f);
    EXPECT_NEAR(at.y, -1.5f + springOffset(-3.5f, 0.1f, t), 0.03f);
    EXPECT_EQ(at.z, -0.5f);
    const float distance = Vector3::distance(at, {2, -1.5f, -0.5f});
    EXPECT_LE(distance, lastDistance) << "it closes in without overshooting";
    lastDistance = distance;
  }
  EXPECT_NEAR(p.transform().position().x, 2, 1e-3);
  EXPECT_NEAR(p.transform().position().y, -1.5f, 1e-3);
}

TEST_F(HeroTest, ALongerSmoothingTimeFollowsMoreSlowly) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  p.SmoothTime = 0.4f;
  fingerAt(0, -3);  // 3.5 units up
  h.run(0.4, kDt);
  // After one smoothing time a critically damped spring has covered 1 - 3/e^2 of the way.
  EXPECT_NEAR(p.transform().position().y, -1.5f + springOffset(-3.5f, 0.4f, 0.4f), 0.03f);
}

TEST_F(HeroTest, TheSpringCarriesItsVelocityBetweenFrames) {
  Vector3 velocity{};
  Vector3 a = Utilities::SmoothFollow({0, 0, 0}, {1, 0, 0}, velocity, 0.1f, kDt);
  EXPECT_GT(velocity.x, 0);
  Vector3 fromRest{};
  Vector3 b = Utilities::SmoothFollow(a, {1, 0, 0}, fromRest, 0.1f, kDt);
  Vector3 c = Utilities::SmoothFollow(a, {1, 0, 0}, velocity, 0.1f, kDt);
  EXPECT_GT(c.x, b.x) << "a spring already moving goes further";
  // No time, no move.
  Vector3 v2 = velocity;
  EXPECT_EQ(Utilities::SmoothFollow(c, {1, 0, 0}, v2, 0.1f, 0), c);
  EXPECT_EQ(v2, velocity);
}

TEST_F(HeroTest, AZeroSmoothingTimeSnapsToTheTarget) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  p.SmoothTime = 0;
  fingerAt(1, -3);
  h.step(1, kDt);
  const Vector3 at = p.transform().position();
  EXPECT_NEAR(at.x, 1, 1e-3);
  EXPECT_NEAR(at.y, -1.5f, 1e-3);
  h.step(10, kDt);
  EXPECT_TRUE(std::isfinite(p.transform().position().x) && std::isfinite(p.transform().position().y));
  EXPECT_NEAR(p.transform().position().y, -1.5f, 1e-4);
}

TEST_F(HeroTest, TheHeightAboveTheFingerIsTheGamesSetting) {
  const float kOffsets[] = {0.f, 1.5f, 3.f, -1.f};
  for (float offset : kOffsets) {
    SCOPED_TRACE(offset);
    GameConfig::BubbleOffset = offset;
    ArchetypePlayer& p = makeHero({0, -5, 0});
    fingerAt(1, -3);
    h.run(2, kDt);
    EXPECT_NEAR(p.transform().position().x, 1, 1e-3);
    EXPECT_NEAR(p.transform().position().y, -3 + offset, 1e-3);
    h.engine().destroy(p.object().parent());
    h.release();
    h.step(1, kDt);
  }
}

TEST_F(HeroTest, WithTimeStoppedTheHeroHoldsStillAndItsSpringAndCountWait) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  fingerAt(2, -3);  // target (2, -1.5)
  h.step(10, kDt);
  const Vector3 before = p.transform().position();
  ASSERT_NE(before, (Vector3{0, -5, -0.5f}));

  // A finger still down and no flag set: only the stopped clock holds the hero.
  h.engine().time().setTimeScale(0);
  h.step(100, kDt);
  EXPECT_EQ(p.transform().position(), before);
  EXPECT_TRUE(shots.empty());

  // Time runs again: the spring goes on with the speed it had, as if there had been no stop.
  h.engine().time().setTimeScale(1);
  h.step(5, kDt);
  Vector3 expected{0, -5, -0.5f};
  Vector3 velocity{};
  for (int i = 0; i < 15; ++i)
    expected = Utilities::SmoothFollow(expected, {2, -1.5f, -0.5f}, velocity, p.SmoothTime, kDt);
  EXPECT_NEAR(p.transform().position().x, expected.x, 1e-5);
  EXPECT_NEAR(p.transform().position().y, expected.y, 1e-5);
  // 15 frames of time so far; the first shot still needs 32 in all, then fires on the next.
  h.step(17, kDt);
  EXPECT_TRUE(shots.empty());
  h.step(1, kDt);
  EXPECT_EQ(shots.size(), 1u);
}

struct ClampCase {
  const char* what;
  int screenW, screenH;
  Vector2 finger;  // screen pixels
  Vector2 expected;
};

// The hero is eased for two seconds toward each finger position and ends where the clamp holds it.
const ClampCase kClampCases[] = {
    {"inside: 1.5 above the finger", 1080, 1920, {740, 560}, {2, -2.5f}},
    {"finger at the top: the hero stops at the top edge", 1080, 1920, {540, 1900}, {0, 9.6f}},
    {"finger off the left: at the left edge", 1080, 1920, {-300, 960}, {-5.4f, 1.5f}},
    {"finger in the bottom-right corner: right edge, 1.5 up", 1080, 1920, {1080, 0}, {5.4f, -8.1f}},
    // 16:9 with an orthographic size of 9.6 shows ±17.07 across: the fixed ±6.9 bound holds.
    {"wide screen, finger at the right edge", 1920, 1080, {1919, 540}, {6.9f, 1.5f}},
    {"wide screen, finger at the left edge", 1920, 1080, {0, 540}, {-6.9f, 1.5f}},
};

TEST_F(HeroTest, StaysOnTheScreenAndWithinTheSideBounds) {
  for (const auto& c : kClampCases) {
    SCOPED_TRACE(c.what);
    h.engine().screen().setSize(c.screenW, c.screenH);
    ArchetypePlayer& p = makeHero({0, 0, 0});
    h.touch(c.finger);
    for (int i = 0; i < 128; ++i) {
      h.step(1, kDt);
      const Vector3 at = p.transform().position();
      ASSERT_LE(std::abs(at.x), 6.9f + 1e-4f);
      ASSERT_LE(std::abs(at.y), 9.6f + 1e-4f);
    }
    EXPECT_NEAR(p.transform().position().x, c.expected.x, 2e-3);
    EXPECT_NEAR(p.transform().position().y, c.expected.y, 2e-3);
    h.engine().destroy(p.object().parent());
    h.release();
    h.step(1, kDt);
  }
}

TEST_F(HeroTest, FiresOneBubbleStraightUpEveryIntervalPlusAFrame) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  fingerAt(0, -6.5f);  // the hero holds still at (0, -5)
  h.step(33 * 10, kDt);
  // 32 frames gather the half second, the 33rd fires.
  ASSERT_EQ(shots.size(), 10u);
  for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i].frame, 33 * std::int64_t(i + 1)) << i;

  // The latest bubble, fired this frame: at the hero, at bubble depth, flying at 15 straight up.
  SceneObject* last = shots.back().bubble.get();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->transform().position(), (Vector3{0, -5, -0.2f}));
  EXPECT_EQ(last->component<Body>()->velocity(), (Vector3{0, 15, 0}));
  h.run(0.5, kDt);
  EXPECT_EQ(last->transform().localScale(), (Vector3{0.12f, 0.12f, 0.22f}));
  EXPECT_EQ(p.Strength, 1);
}

TEST_F(HeroTest, BubblesFlyOffTheTopAndAreGone) {
  makeHero({0, -5, 0});
  fingerAt(0, -6.5f);
  h.step(33, kDt);
  ASSERT_EQ(shots.size(), 1u);
  // From y -5 at 15 units a second the centre passes the top (9.6) after 14.6 / 15 s.
  h.run(0.97, kDt);
  EXPECT_NE(shots[0].bubble, nullptr);
  h.run(0.03, kDt);
  EXPECT_EQ(shots[0].bubble, nullptr);
  // Bubbles come and go: never more than a handful at once.
  h.run(10, kDt);
  EXPECT_LE(h.engine().findAllWithTag("Bubble").size(), 2u);
}

TEST_F(HeroTest, TheIntervalIsReadEveryFrame) {
  makeHero({0, -5, 0});
  fingerAt(0, -6.5f);
  GameConfig::NumBubblesInterval = 0.25f;
  h.step(17 * 4, kDt);
  EXPECT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].frame, 17);
}

TEST_F(HeroTest, WithoutATouchTheHeroNeitherMovesNorFiresNorGathersTime) {
  ArchetypePlayer& p = makeHero({1, -5, 0});
  h.step(200, kDt);
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(p.transform().position(), (Vector3{1, -5, -0.5f}));
  // Touch after a long wait: the first shot still takes a whole interval.
  fingerAt(1, -6.5f);
  h.step(32, kDt);
  EXPECT_TRUE(shots.empty());
  h.step(1, kDt);
  EXPECT_EQ(shots.size(), 1u);
  // Lifting the finger halfway through an interval pauses the count where it is.
  h.step(16, kDt);
  h.release();
  h.step(50, kDt);
  fingerAt(1, -6.5f);
  h.step(16, kDt);
  EXPECT_EQ(shots.size(), 1u);
  h.step(1, kDt);
  EXPECT_EQ(shots.size(), 2u);
}

struct StillCase {
  const char* what;
  bool slowMo, paused, gameOver, killed;
  float animatorSpeed;  // 0.5: left as it was
};

const StillCase kStillCases[] = {
    {"slow motion", true, false, false, false, 0.5f},
    {"paused: the animation stands still", false, true, false, false, 0.f},
    {"paused in slow motion", true, true, false, false, 0.f},
    {"the level is over", false, false, true, false, 0.5f},
    {"the hero was killed", false, false, false, true, 0.5f},
};

TEST_F(HeroTest, StandsStillAndHoldsFireWhilePlayDoesNotRun) {
  for (const auto& c : kStillCases) {
    SCOPED_TRACE(c.what);
    shots.clear();
    GameConfig::SlowMo = c.slowMo;
    GameConfig::GamePaused = c.paused;
    GameConfig::GameOver = c.gameOver;
    ArchetypePlayer& p = makeHero({0, -5, 0});
    p.Killed = c.killed;
    fingerAt(3, 3);
    h.step(100, kDt);
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(p.transform().position(), (Vector3{0, -5, -0.5f}));
    EXPECT_EQ(p.object().component<Animator>()->speed, c.animatorSpeed);

    // Play runs again: the animation runs at normal speed and the hero moves.
    GameConfig::SlowMo = GameConfig::GamePaused = GameConfig::GameOver = false;
    p.Killed = false;
    h.step(1, kDt);
    EXPECT_EQ(p.object().component<Animator>()->speed, 1.f);
    EXPECT_NE(p.transform().position(), (Vector3{0, -5, -0.5f}));
    h.engine().destroy(p.object().parent());
    h.release();
    h.step(1, kDt);
  }
}

TEST_F(HeroTest, ScatterDirectionsFanOutSymmetrically) {
  const struct {
    float n;
    std::vector<float> dirs;
  } kCases[] = {
      {0, {0}},
      {1, {0.5f, 0, -0.5f}},
      {2, {1.f / 3, 2.f / 3, 0, -1.f / 3, -2.f / 3}},
      {3, {0.25f, 0.5f, 0.75f, 0, -0.25f, -0.5f, -0.75f}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    ArchetypePlayer& p = makeHero();
    p.ScatterDirs(c.n);
    const auto& got = ArchetypePlayerProbe::dirs(p);
    ASSERT_EQ(got.size(), c.dirs.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.dirs[i]) << i;
  }
}

TEST_F(HeroTest, AScatterShotFiresTheFanInOrderWithTheCurrentBubbleScale) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  ArchetypePlayerProbe::scatter(p, 1);
  ArchetypePlayerProbe::bubbleScale(p, {0.22f, 0.22f, 0.22f});
  fingerAt(0, -6.5f);
  h.step(33, kDt);
  ASSERT_EQ(shots.size(), 3u);
  const float s = 15.f / std::sqrt(1.25f);
  const Vector3 expected[] = {{0.5f * s, s, 0}, {0, 15, 0}, {-0.5f * s, s, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Vector3 v = shots[i].bubble->component<Body>()->velocity();
    EXPECT_NEAR(v.x, expected[i].x, 1e-4);
    EXPECT_NEAR(v.y, expected[i].y, 1e-4);
    EXPECT_EQ(v.z, 0);
    EXPECT_NEAR(v.length(), 15, 1e-4);
    EXPECT_EQ(shots[i].bubble->transform().position(), (Vector3{0, -5, -0.2f}));
  }
  EXPECT_EQ(ArchetypePlayerProbe::dirs(p).size(), 3u) << "the fan is rebuilt, not added to";
  h.run(0.5, kDt);
  EXPECT_EQ(shots[0].bubble->transform().localScale(), (Vector3{0.22f, 0.22f, 0.22f}));

  // Two levels: five bubbles, the outermost at ±2/3 against 1.
  shots.clear();
  ArchetypePlayerProbe::scatter(p, 2);
  h.step(33, kDt);
  ASSERT_EQ(shots.size(), 5u);
  const Vector3 outer = shots[1].bubble->component<Body>()->velocity();
  EXPECT_NEAR(outer.x / outer.y, 2.f / 3, 1e-5);
  EXPECT_EQ(ArchetypePlayerProbe::dirs(p).size(), 5u);
}

TEST_F(HeroTest, ResetLevelDropsEveryPowerUpLevel) {
  ArchetypePlayer& p = makeHero();
  p.BubbleInitialStrength = 3;
  p.Strength = 7;
  ArchetypePlayerProbe::levels(p, 2, 2, 1);
  EXPECT_TRUE(p.PoweredUp());
  GameConfig::NumBubblesInterval = 0.125f;
  p.ResetLevel();
  EXPECT_EQ(ArchetypePlayerProbe::levels(p), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(GameConfig::NumBubblesInterval, 0.5f);
  EXPECT_EQ(p.Strength, 3);
}

TEST_F(HeroTest, TheBubbleSpeedIsTheHerosSetting) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  p.BubbleSpeed = 9;
  fingerAt(0, -6.5f);
  h.step(33, kDt);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].bubble->component<Body>()->velocity(), (Vector3{0, 9, 0}));
  ArchetypePlayerProbe::scatter(p, 1);
  h.step(33, kDt);
  ASSERT_EQ(shots.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(shots[i].bubble->component<Body>()->velocity().length(), 9, 1e-4);
}

TEST_F(HeroTest, TheGamesBubbleTemplateFliesAsFired) {
  ArchetypePlayer& p = makeHero({0, -5, 0}, /*withBubble=*/false);
  p.Bubble = Engine::current().resources().loadTemplate("Bubble");
  ASSERT_TRUE(p.Bubble);
  fingerAt(0, -6.5f);
  h.step(33, kDt);
  const auto bubbles = h.engine().findAllWithTag("Bubble");
  ASSERT_EQ(bubbles.size(), 1u);
  SceneObject& b = *bubbles[0];
  ASSERT_NE(b.component<ArchetypeProjectile>(), nullptr);
  ASSERT_NE(b.component<Body>(), nullptr);
  EXPECT_EQ(b.component<Body>()->velocity(), (Vector3{0, 15, 0}));
  ASSERT_EQ(b.componentsOf<SphereCollider>().size(), 1u);
  EXPECT_TRUE(b.component<SphereCollider>()->isTrigger());
  EXPECT_NE(b.component<SpriteRenderer>()->sprite, nullptr);
  EXPECT_EQ(b.transform().position(), (Vector3{0, -5, -0.2f}));
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(HeroTest, ListensToTheGameWhileEnabled) {
  Events& bus = Events::instance();
  const std::size_t end = bus.ListenerCount<GameEndEvent>();
  const std::size_t spell = bus.ListenerCount<SpellEvent>();
  const std::size_t score = bus.ListenerCount<ScoreEvent>();
  auto counts = [&] {
    return std::vector<std::size_t>{bus.ListenerCount<GameEndEvent>() - end, bus.ListenerCount<SpellEvent>() - spell,
                                    bus.ListenerCount<ScoreEvent>() - score};
  };
  ArchetypePlayer& p = makeHero();
  EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1})) << "creation and the first enable register once";
  p.object().setActive(false);
  EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));
  p.object().setActive(true);
  EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1}));
  h.engine().destroy(&p.object());
  h.step(1, kDt);
  EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));
}

TEST_F(HeroTest, MissingContentIsReportedOnceAndTheHeroStillPlays) {
  Engine::current().resources().setRoots({});  // no "PowerUpUnderlay" template
  ArchetypePlayer& p = makeHero({0, -5, 0}, /*withBubble=*/false);
  EXPECT_EQ(ArchetypePlayerProbe::underlay(p), nullptr);
  const int afterCreation = h.warnings();
  EXPECT_EQ(afterCreation, 1);
  fingerAt(0, -3);
  h.step(200, kDt);
  EXPECT_EQ(h.warnings(), afterCreation + 1) << "no bubble template: said once, not every shot";
  EXPECT_NEAR(p.transform().position().y, -1.5f, 1e-3);
}

TEST_F(HeroTest, ABubbleTemplateThatCannotFlyIsReportedAndNothingPilesUp) {
  ArchetypePlayer& p = makeHero({0, -5, 0});
  p.Bubble = bubbleTemplate(/*withProjectile=*/false);
  fingerAt(0, -6.5f);
  h.step(33 * 3 + 1, kDt);
  EXPECT_EQ(shots.size(), 3u);
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(h.engine().findAllWithTag("Bubble").empty());
}

TEST_F(HeroTest, FindsTheMainCameraWhenItComesLater) {
  h.engine().destroy(h.engine().find("Main Camera"));
  h.step(1, kDt);
  ArchetypePlayer& p = makeHero({0, -5, 0});
  fingerAt(0, -3);
  h.step(10, kDt);
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_EQ(p.transform().position(), (Vector3{0, -5, -0.5f}));
  EXPECT_TRUE(shots.empty());

  SceneObject& cam = h.make("Late Camera");
  cam.transform().setPosition({0, 0, -10});
  Camera& camera = cam.addComponent<Camera>();
  camera.orthographicSize = 9.6f;
  camera.main = true;
  h.run(1, kDt);
  EXPECT_NEAR(p.transform().position().y, -1.5f, 1e-3);
  EXPECT_EQ(h.warnings(), 1);
}

// Scenes set the hero up by the names its fields have in the game; the operations other content
// wires to are found by name too.
TEST_F(HeroTest, ASceneFileSetsEveryTunableValueByName) {
  const char* text = R"({"objects": [{"name": "Hero", "tag": "Player", "components": [{
    "type": "ArchetypePlayer", "SmoothTime": 0.25, "BubbleSpeed": 12, "SpellStepCount": 4,
    "Bubble": {"template": "Bubble"}, "BubbleInitialStrength": 2, "BubbleStrengthIncrease": 3,
    "BubbleSpeedIncrease": 1.5, "BubbleSizeIncrease": 0.05, "DieSpeed": 20,
    "BubblePopSounds": [{"clip": "SFX/pop-1"}], "ObstacleSound": {"clip": "SFX/pop-1"}}]}]})";
  auto roots = Content::parse("scenes/HeroCase.json", text)->buildScene();
  ASSERT_EQ(roots.size(), 1u);
  auto* p = roots[0]->component<ArchetypePlayer>();
  ASSERT_NE(p, nullptr);
  h.engine().adopt(std::move(roots[0]));
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(p->SmoothTime, 0.25f);
  EXPECT_FLOAT_EQ(p->BubbleSpeed, 12);
  EXPECT_EQ(p->SpellStepCount, 4);
  EXPECT_TRUE(p->Bubble);
  EXPECT_EQ(p->BubbleInitialStrength, 2);
  EXPECT_EQ(p->Strength, 2) << "creation already sees the file's values";
  EXPECT_EQ(p->BubbleStrengthIncrease, 3);
  EXPECT_FLOAT_EQ(p->BubbleSpeedIncrease, 1.5f);
  EXPECT_FLOAT_EQ(p->BubbleSizeIncrease, 0.05f);
  EXPECT_FLOAT_EQ(p->DieSpeed, 20);
  EXPECT_EQ(p->BubblePopSounds.size(), 1u);
  EXPECT_NE(p->ObstacleSound, nullptr);

  // The state other behaviours read shows in the game state under the same names.
  const auto dumped = test::dumpedFieldNames(*p);
  for (const char* name : {"Strength", "SpellsType", "Killed", "WonGame", "LifeLossRunning"})
    EXPECT_NE(std::find(dumped.begin(), dumped.end(), name), dumped.end()) << name;

  const ComponentType* type = ComponentTypes::find("ArchetypePlayer");
  ASSERT_NE(type, nullptr);
  p->Strength = 9;
  EXPECT_TRUE(type->call(*p, "ResetLevel", {}));
  EXPECT_EQ(p->Strength, 2);
  EXPECT_TRUE(type->call(*p, "ScatterDirs", 1));
  EXPECT_EQ(ArchetypePlayerProbe::dirs(*p), (std::vector<float>{0.5f, 0, -0.5f}));
}

}  // namespace
}  // namespace bw
