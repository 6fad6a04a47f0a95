#include "app/bot/Bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "core/GameConfig.h"
#include "platform/io/Screen.h"
#include "platform/physics/Body.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiEvents.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {
namespace {

// The bot's choices on small play fields. The view runs x -5.4..5.4 and y -9.6..9.6 on the
// 1080 x 1920 screen, 100 pixels to the world unit: a finger at pixel (540 + 100 x, 960 + 100 y)
// puts the hero at (x, y + 1.5).
constexpr float kOffset = 1.5f;

Vector3 worldOf(Vector2 screen) { return {(screen.x - 540) / 100, (screen.y - 960) / 100, 0}; }

class BotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startPlayField(h);
    hero = &thing("Hero", {0, -6, 0}, 0.5f);
    hero->setTag("Player");
  }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  SceneObject& thing(const std::string& name, Vector3 at, float radius) {
    SceneObject& o = h.make(name);
    o.transform().setPosition(at);
    o.addComponent<SphereCollider>(radius).setTrigger(true);
    return o;
  }
  SceneObject& villager(Vector3 at) {
    SceneObject& o = thing("Villager", at, 0.55f);
    o.setTag("Villager");
    return o;
  }
  SceneObject& projectile(Vector3 at) {
    SceneObject& o = thing("Fireball", at, 0.4f);
    o.addComponent<Body>();
    return o;
  }
  SceneObject& juice(Vector3 at) {
    SceneObject& o = thing("SpellObject", at, 0.6f);
    h.make("Glow", &o);
    h.make("SpeedShoot", &o);
    return o;
  }

  // The bot's next frames, each a step of the game's clock; things listed in `moving` move by
  // `step` before each.
  FrameInput play(Bot& bot, int frames, std::vector<SceneObject*> moving = {}, Vector3 step = {}) {
    FrameInput last;
    for (int i = 0; i < frames; ++i) {
      for (SceneObject* o : moving) o->transform().translate(step);
      h.step(1, frameSeconds_);
      last = bot.sample(++frame_);
      EXPECT_LE(last.touches.size(), 1u);
    }
    return last;
  }
  // Where the hero goes for the finger of `in`.
  static Vector3 heroFor(const FrameInput& in) {
    EXPECT_EQ(in.touches.size(), 1u) << "a finger is down";
    return in.touches.empty() ? Vector3{} : worldOf(in.touches.front()) + Vector3{0, kOffset, 0};
  }

  test::Harness h;
  SceneObject* hero = nullptr;
  std::int64_t frame_ = 0;
  float frameSeconds_ = 1.f / 60.f;  // of the machine's time, per frame
};

TEST_F(BotTest, TheFingerGoesDownAtOnceBelowTheHero) {
  Bot bot(1);
  const FrameInput first = play(bot, 1);
  ASSERT_EQ(first.touches.size(), 1u);
  // Nothing on screen: the hero waits low in the middle, the finger its offset below it.
  EXPECT_NEAR(heroFor(first).x, 0, 0.2f);
  EXPECT_NEAR(bot.heroTarget().y - kOffset, worldOf(first.touches.front()).y, 0.01f);
}

TEST_F(BotTest, AVillagerAboveToOneSideDrawsTheFingerUnderIt) {
  struct Case {
    float x;
  };
  for (Case c : {Case{-3.f}, Case{2.5f}}) {
    SceneObject& v = villager({c.x, 3, 0});
    Bot bot(1);
    const Vector3 goal = heroFor(play(bot, 5));
    EXPECT_NEAR(goal.x, c.x, 0.55f) << "under the villager at x " << c.x;
    EXPECT_LT(goal.y, 3.f) << "below it, where bubbles rise into it";
    h.engine().destroy(&v);
    h.step();
  }
}

TEST_F(BotTest, AFreedVillagerIsLeftAlone) {
  SceneObject& v = villager({-3, 3, 0});
  v.addComponent<ArchetypeMove>().IsDestroyed = true;
  Bot bot(1);
  EXPECT_NEAR(heroFor(play(bot, 5)).x, 0, 0.2f);
}

TEST_F(BotTest, AProjectileComingAtTheHeroMovesTheFingerAside) {
  // Straight down at the hero, a quarter unit a frame: it arrives in about twelve frames.
  SceneObject& shot = projectile({0, -3, 0});
  Bot bot(1);
  const FrameInput in = play(bot, 4, {&shot}, {0, -0.25f, 0});
  const Vector3 goal = heroFor(in);
  EXPECT_GT(std::fabs(goal.x), 0.5f + 0.4f + 0.3f) << "off its line, with room to spare";
}

TEST_F(BotTest, AFlyDriftingAcrossTheHeroesWayIsKeptClearOf) {
  // A fly that bubbles could pop, coming sideways as low as the hero can go, so that it cannot be
  // shot from below: the hero keeps out of reach of where it will be, not only of where it is.
  hero->transform().setPosition({0, -7.4f, 0});
  SceneObject& fly = thing("Fly", {-3, -7.4f, 0}, 0.5f);
  fly.setTag("Fly");
  Bot bot(1);
  for (int i = 0; i < 40; ++i) {
    const Vector3 goal = heroFor(play(bot, 1, {&fly}, {0.1f, 0, 0}));
    const Vector3 at = fly.transform().position();
    EXPECT_GT(std::hypot(goal.x - at.x, goal.y - at.y), 1.f) << "frame " << i;
  }
}

// The bot goes by the game's clock alone: frames that take twice as long on the machine at half
// the game's speed are the same game, and it plays them the same, touch for touch.
TEST_F(BotTest, FramesSlowOnTheMachineButEqualInGameTimeArePlayedTheSame) {
  auto fingers = [this](float machineSeconds, float timeScale) {
    frame_ = 0;
    frameSeconds_ = machineSeconds;
    h.engine().time().setTimeScale(timeScale);
    hero->transform().setPosition({0, -6, 0});
    // A shot falling straight at the hero, and a fly drifting across above it.
    SceneObject& shot = projectile({0, 2, 0});
    SceneObject& fly = thing("Fly", {-4, -3, 0}, 0.5f);
    fly.setTag("Fly");
    Bot bot(1);
    std::vector<Vector2> out;
    for (int i = 0; i < 40; ++i) {
      const FrameInput in = play(bot, 1, {&shot, &fly}, {0, -0.25f, 0});
      fly.transform().translate({0.2f, 0.25f, 0});
      out.push_back(in.touches.empty() ? Vector2{-1, -1} : in.touches.front());
    }
    h.engine().destroy(&fly);
    h.engine().destroy(&shot);
    h.step(1, 0);
    return out;
  };
  const std::vector<Vector2> steady = fingers(1.f / 60.f, 1.f);
  const std::vector<Vector2> slow = fingers(1.f / 30.f, 0.5f);
  ASSERT_EQ(slow.size(), steady.size());
  for (std::size_t i = 0; i < steady.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(slow[i].x, steady[i].x, 1e-3f);
    EXPECT_NEAR(slow[i].y, steady[i].y, 1e-3f);
  }
  // And the fly moving across was seen: the finger did not simply stay put.
  float spread = 0;
  for (const Vector2& f : steady) spread = std::max(spread, std::hypot(f.x - steady.front().x, f.y - steady.front().y));
  EXPECT_GT(spread, 20.f);
}

// A villager comes in to one side after a while of nothing: the bot at its best goes for it at
// once, one at no skill only after a quarter of a second, and then by its aiming error off.
TEST_F(BotTest, ALowerSkillReactsLaterAndAimsWider) {
  struct Seen {
    float waiting = 0, soon = 0, later = 0;
  };
  auto play = [this](float skill, std::uint32_t seed) {
    Bot bot(seed, {}, skill);
    Seen s;
    s.waiting = heroFor(this->play(bot, 30)).x;
    SceneObject& v = villager({-3, 3, 0});
    s.soon = heroFor(this->play(bot, 3)).x;
    s.later = heroFor(this->play(bot, 30)).x;
    h.engine().destroy(&v);
    h.step(1, 0);
    return s;
  };
  const Seen best = play(1, 1);
  EXPECT_NEAR(best.soon, -3, 0.55f) << "at once";
  EXPECT_NEAR(best.later, -3, 0.55f);
  const Seen none = play(0, 1);
  EXPECT_NEAR(none.soon, none.waiting, 0.1f) << "still where it was waiting";
  EXPECT_GT(std::fabs(none.waiting + 3), 1.f);
  EXPECT_NEAR(none.later, -3, 1.5f + 0.55f) << "there in the end, within its aim";
  // Each seed has its own errors, the same every time.
  const Seen again = play(0, 1), other = play(0, 2);
  EXPECT_EQ(again.later, none.later);
  EXPECT_NE(other.later, none.later);
}

TEST_F(BotTest, TheHeroLeadsTheBossWhereItWillBeWhenTheBubblesGetThere) {
  // The wizard slides left at six units a second near the top; bubbles take about a second to
  // climb to it.
  SceneObject& boss = thing("Wizard", {3, 7, 0}, 1.f);
  boss.setTag("Boss");
  Bot bot(1);
  const Vector3 goal = heroFor(play(bot, 6, {&boss}, {-0.1f, 0, 0}));
  const float now = boss.transform().position().x;
  EXPECT_LT(goal.x, now - 2.f) << "ahead of it, not under it";
  EXPECT_GT(goal.x, -5.4f);
}

TEST_F(BotTest, JuiceNearbyIsCollected) {
  SceneObject& j = juice({2, -4, 0});
  Bot bot(1);
  const Vector3 goal = heroFor(play(bot, 5));
  const Vector3 at = j.transform().position();
  EXPECT_LT(std::hypot(goal.x - at.x, goal.y - at.y), 0.5f + 0.6f) << "the hero touches it";
}

TEST_F(BotTest, TheFingerNeverLeavesTheScreenNorItsLowerPart) {
  // Things to go for far outside the view and at its very edges.
  villager({-30, 2, 0});
  villager({5.4f, -9.5f, 0});
  juice({5.3f, -9.6f, 0});
  juice({-5.4f, 9.5f, 0});
  SceneObject& shot = projectile({5, 12, 0});
  Bot bot(1);
  for (int i = 0; i < 200; ++i) {
    const FrameInput in = play(bot, 1, {&shot, hero}, {-0.07f, -0.1f, 0});
    for (Vector2 p : in.touches) {
      EXPECT_GE(p.x, 0.f);
      EXPECT_LE(p.x, float(h.engine().screen().width()));
      EXPECT_GE(p.y, 0.f);
      EXPECT_LE(p.y, float(h.engine().screen().height()) * Bot::kFingerTop + 1);
    }
  }
}

TEST_F(BotTest, AFingerNeverLandsOnAButton) {
  // The villager draws the finger to (240, 182); a button lies right there.
  villager({-3, 3, 0});
  SceneObject& canvas = h.make("HUD");
  canvas.makeRect();
  canvas.addComponent<Canvas>();
  SceneObject& button = h.make("Pause", &canvas);
  UiRect& r = button.makeRect();
  r.anchoredPosition = {-300, -778};
  r.sizeDelta = {200, 200};
  button.addComponent<Image>();
  button.addComponent<Button>();
  h.step();
  Bot bot(1);
  const FrameInput first = play(bot, 1);
  ASSERT_EQ(first.touches.size(), 1u);
  EXPECT_NE(UiEvents::raycast(h.engine(), first.touches.front()).object, &button);
  EXPECT_NEAR(heroFor(play(bot, 1)).x, -3, 0.55f) << "once down, the finger slides where it is wanted";
}

TEST_F(BotTest, OnTheSlowMotionOverlayTheFingerLiftsAndLandsAgain) {
  SceneObject& hud = h.make("GameUI");
  SceneObject& overlay = h.make("SlowMoWrap", &hud);
  overlay.setActive(false);
  Bot bot(1);
  ASSERT_EQ(play(bot, 3).touches.size(), 1u);
  overlay.setActive(true);
  EXPECT_TRUE(play(bot, 1).touches.empty()) << "a finger that is down has to come up to land";
  EXPECT_EQ(play(bot, 1).touches.size(), 1u) << "and lands";
  overlay.setActive(false);
  EXPECT_EQ(play(bot, 1).touches.size(), 1u) << "play goes on, the finger down";
}

TEST_F(BotTest, AtTheEndScreenTheFingerLetsGo) {
  SceneObject& hud = h.make("GameUI");
  SceneObject& end = h.make("GameEndUI", &hud);
  end.setActive(false);
  Bot bot(1);
  ASSERT_EQ(play(bot, 3).touches.size(), 1u);
  end.setActive(true);
  for (int i = 0; i < 400; ++i) EXPECT_TRUE(play(bot, 1).touches.empty()) << "not asked to press a button";
}

// Once a level, at a frame its seed picks, the bot lifts its finger for a few frames to see slow
// motion; the same seed lifts on the same frames, another on others.
TEST_F(BotTest, TheSlowMotionTestFollowsTheSeed) {
  auto liftedFrames = [&](std::uint32_t seed) {
    Bot bot(seed);
    std::vector<int> lifted;
    for (int i = 1; i <= 1500; ++i)
      if (bot.sample(i).touches.empty()) lifted.push_back(i);
    return lifted;
  };
  const std::vector<int> once = liftedFrames(7);
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(once.back() - once.front() + 1, int(once.size())) << "one lift, frames in a row";
  EXPECT_EQ(liftedFrames(7), once);
  EXPECT_NE(liftedFrames(8), once);
}

}  // namespace
}  // namespace bw
