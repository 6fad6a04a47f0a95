#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "app/Program.h"
#include "core/GameConfig.h"
#include "platform/input/InputRecording.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The hero demo scene of the game's own content, played headless with a recorded finger: the hero
// follows it, fires, and the actors of the scrolling level come down, start, let go and leave.
//
// The scene's camera shows y -9.6..9.6 and x -5.4..5.4 on the 1080 x 1920 screen, 100 pixels to
// the world unit, centred on the origin.
constexpr float kHalfWidth = 5.4f;
constexpr float kTop = 9.6f;
constexpr float kViewHeight = 19.2f;
// Viewport y 1.04: where an actor counts as come into view.
constexpr float kEnterY = -kTop + 1.04f * kViewHeight;
// Viewport x -0.05 and 1.05: where a seen actor is thrown away.
constexpr float kSideX = kHalfWidth + 0.05f * 2 * kHalfWidth;

constexpr float kSmoothTime = 0.1f;                     // the hero's in the scene
constexpr float kBubbleSpeed = 15.f;                    // the hero's in the scene
constexpr float kLevelSpeed = 1.5f;                     // the level root's
constexpr float kHeroOffset = 1.5f;                     // how far above the finger the hero hovers
constexpr std::int64_t kLiftFrom = 361, kLiftTo = 390;  // the finger is up on these frames
// Game time stands still from the frame after the finger lifts up to the one it lands on the
// slow-motion overlay again.
constexpr std::int64_t kStillFrom = 362, kStillTo = 391;

Vector3 fingerWorld(Vector2 screen) { return {(screen.x - 540) / 100, (screen.y - 960) / 100, 0}; }

struct ActorState {
  bool exists = false;
  Vector3 world{}, local{};
  std::string parent;
  bool isInView = false, dontAutoDestroy = true, moveEnabled = false;
};

struct FrameState {
  // Game time the frame advanced by: none while the lifted finger holds the game in slow motion.
  float frameTime = 0;
  bool slowMo = false;
  Vector3 hero{};
  ActorState level;
  std::map<std::string, ActorState> actors;
  std::map<std::uint64_t, Vector3> bubbles;  // by handle
};

const char* const kActors[] = {"Fly Left", "Fly Late", "Villager Stop", "Villager Drift", "Fly Dive"};

ActorState stateOf(Engine& engine, const std::string& name) {
  ActorState s;
  SceneObject* o = engine.find(name);
  if (!o) return s;
  s.exists = true;
  s.world = o->transform().position();
  s.local = o->transform().localPosition();
  s.parent = o->parent() ? o->parent()->name() : "";
  if (auto* a = o->component<ArchetypeMove>()) {
    s.isInView = a->IsInView;
    s.dontAutoDestroy = a->DontAutoDestroy;
    s.moveEnabled = a->MoveEnabled;
  }
  return s;
}

class HeroDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GameConfig::RestoreStartValuesForTesting();
    const fs::path recordingFile = fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right.rec";
    std::string error;
    auto parsed = InputRecording::read(recordingFile, error);
    ASSERT_TRUE(parsed) << error;
    recording_ = *parsed;

    const fs::path data = fs::temp_directory_path() / ("bw-hero-demo-" + std::to_string(::getpid()));
    // Only the game's own baked content, as the build made it.
    ProgramSetup setup;
    setup.afterFrame = [](std::int64_t frame) {
      Engine& engine = Engine::current();
      FrameState s;
      s.frameTime = engine.time().frameTime();
      s.slowMo = GameConfig::SlowMo;
      if (SceneObject* hero = engine.findWithTag("Player")) s.hero = hero->transform().position();
      s.level = stateOf(engine, "Level");
      for (const char* name : kActors) s.actors[name] = stateOf(engine, name);
      for (SceneObject* b : engine.findAllWithTag("Bubble"))
        s.bubbles[Ref<SceneObject>(b).key()] = b->transform().position();
      frames_[frame] = std::move(s);
    };
    const test::GameRun run =
        test::runGame({"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content", BW_CONTENT_DIR, "--scene",
                       "HeroDemo", "--replay", recordingFile.string(), "--data-dir", data.string()},
                      setup);
    exitCode_ = run.exitCode;
    warnings_ = run.warnings;
    errors_ = run.errors;
    errText_ = run.err;
    std::error_code ec;
    fs::remove_all(data, ec);
    GameConfig::RestoreStartValuesForTesting();
  }
  static void TearDownTestSuite() { frames_.clear(); }

  static std::optional<Vector2> finger(std::int64_t frame) {
    std::optional<Vector2> at;
    for (const auto& f : recording_.frames) {
      if (f.number > frame) break;
      at = f.input.touches.empty() ? std::nullopt : std::optional<Vector2>(f.input.touches.front());
    }
    return at;
  }
  static float dt() { return *recording_.frameTime; }
  // Game time the frame advanced by.
  static float gameDt(std::int64_t frame) { return frames_.at(frame).frameTime; }
  static std::int64_t lastFrame() { return recording_.lastFrame(); }

  // Frame numbers on which each bubble was first and last seen, with where.
  struct BubbleLife {
    std::int64_t first = 0, last = 0;
    Vector3 firstAt{}, lastAt{};
  };
  static std::vector<BubbleLife> bubbles() {
    std::map<std::uint64_t, BubbleLife> lives;
    for (const auto& [frame, s] : frames_) {
      for (const auto& [key, at] : s.bubbles) {
        auto [it, fresh] = lives.try_emplace(key);
        if (fresh) {
          it->second.first = frame;
          it->second.firstAt = at;
        }
        it->second.last = frame;
        it->second.lastAt = at;
      }
    }
    std::vector<BubbleLife> out;
    for (auto& [key, life] : lives) out.push_back(life);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
  }

  static inline InputRecording recording_;
  static inline std::map<std::int64_t, FrameState> frames_;
  static inline int exitCode_ = -1;
  static inline std::vector<std::string> warnings_, errors_;
  static inline std::string errText_;
};

TEST_F(HeroDemo, RunsEveryRecordedFrameWithoutAProblem) {
  EXPECT_EQ(exitCode_, 0) << errText_;
  EXPECT_EQ(std::int64_t(frames_.size()), lastFrame());
  EXPECT_EQ(lastFrame(), 600);
  EXPECT_EQ(warnings_, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(HeroDemo, TheHeroSettlesOneAndAHalfUnitsAboveARestingFinger) {
  // The finger rests on frames 1..60, 331..360 and 481..600.
  for (std::int64_t frame : {60, 360, 600}) {
    const Vector3 f = fingerWorld(*finger(frame));
    const Vector3 hero = frames_.at(frame).hero;
    EXPECT_NEAR(hero.x, f.x, 0.01f) << "frame " << frame;
    EXPECT_NEAR(hero.y, f.y + kHeroOffset, 0.01f) << "frame " << frame;
    EXPECT_EQ(hero.z, -0.5f);
  }
}

TEST_F(HeroDemo, WhileTheFingerSlidesTheHeroTrailsItBySpeedTimesSmoothing) {
  // A critically damped follower settles a steady speed v behind its target by v * smoothing time.
  // The finger is sampled once a frame and the hero chases that sample for the whole frame, which
  // puts the target half a frame ahead of a smoothly sliding one on average: v * (smoothing time -
  // frame time / 2) behind the finger as the frame ends.
  struct Slide {
    std::int64_t from, to;
  };
  for (Slide s : {Slide{100, 150}, Slide{200, 330}, Slide{430, 480}}) {
    for (std::int64_t frame = s.from; frame <= s.to; ++frame) {
      const float v = (fingerWorld(*finger(frame)).x - fingerWorld(*finger(frame - 1)).x) / dt();
      ASSERT_NEAR(std::fabs(v), 2.f, 0.01f) << "the recording slides at 200 pixels a second; frame " << frame;
      const float lag = fingerWorld(*finger(frame)).x - frames_.at(frame).hero.x;
      EXPECT_NEAR(lag, v * (kSmoothTime - dt() / 2), 0.003f) << "frame " << frame;
    }
  }
}

TEST_F(HeroDemo, WithTheFingerLiftedTheHeroHoldsStillAndStopsFiring) {
  const Vector3 held = frames_.at(kLiftFrom - 1).hero;
  for (std::int64_t frame = kLiftFrom; frame <= kLiftTo; ++frame) {
    ASSERT_FALSE(finger(frame)) << frame;
    EXPECT_EQ(frames_.at(frame).hero, held) << "frame " << frame;
  }
  for (const auto& b : bubbles()) EXPECT_FALSE(b.first >= kLiftFrom && b.first <= kLiftTo) << "fired on " << b.first;
}

TEST_F(HeroDemo, LiftingTheFingerStopsGameTimeUntilItLandsOnTheOverlay) {
  for (std::int64_t frame = 1; frame <= lastFrame(); ++frame) {
    const bool still = frame >= kStillFrom && frame <= kStillTo;
    ASSERT_EQ(gameDt(frame), still ? 0.f : dt()) << "frame " << frame;
    ASSERT_EQ(frames_.at(frame).slowMo, frame >= kLiftFrom && frame < kStillTo) << "frame " << frame;
  }
}

TEST_F(HeroDemo, BubblesLeaveTheHeroEveryIntervalPlusOneFrame) {
  // The hero gathers frame time until it reaches the half-second interval; the frame that fires
  // adds none.
  float gathered = 0;
  std::int64_t gatherFrames = 0;
  while (gathered < 0.5f) {
    gathered += dt();
    ++gatherFrames;
  }
  const std::int64_t gap = gatherFrames + 1;
  const auto shots = bubbles();
  ASSERT_GE(shots.size(), 15u);
  // The hero comes before the camera in the scene: on the first frame it still waits for the game
  // manager's step to start play.
  EXPECT_EQ(shots.front().first, gap + 1) << "the first shot once the first interval is gathered";
  // The frames of the lift, and the one landing on the overlay, which runs no game time yet.
  const std::int64_t liftFrames = kLiftTo - kLiftFrom + 2;
  for (std::size_t i = 1; i < shots.size(); ++i) {
    const bool acrossTheLift = shots[i - 1].first < kLiftFrom && shots[i].first > kLiftTo;
    EXPECT_EQ(shots[i].first - shots[i - 1].first, acrossTheLift ? gap + liftFrames : gap)
        << "shot " << i << " on frame " << shots[i].first;
  }
  for (const auto& b : shots) {
    const Vector3 hero = frames_.at(b.first).hero;
    EXPECT_NEAR(b.firstAt.x, hero.x, 1e-4f) << "fired from the hero, frame " << b.first;
    EXPECT_NEAR(b.firstAt.y, hero.y, 1e-4f) << "fired from the hero, frame " << b.first;
    EXPECT_EQ(b.firstAt.z, -0.2f);
  }
}

TEST_F(HeroDemo, BubblesFlyStraightUpAndAreGoneOnceTheyPassTheTop) {
  const float step = kBubbleSpeed * dt();
  auto flown = [](const BubbleLife& b) {
    float t = 0;
    for (std::int64_t f = b.first + 1; f <= b.last; ++f) t += gameDt(f);
    return kBubbleSpeed * t;
  };
  int gone = 0;
  for (const auto& b : bubbles()) {
    if (b.last == lastFrame()) {
      // Still on its way up when the run ends: it must still be below the top.
      EXPECT_LE(b.lastAt.y, kTop);
      continue;
    }
    ++gone;
    EXPECT_NEAR(b.lastAt.x, b.firstAt.x, 1e-5f) << "straight up";
    EXPECT_NEAR(b.lastAt.y - b.firstAt.y, flown(b), 1e-3f);
    // Removed in the first frame its centre is past the top edge.
    EXPECT_LE(b.lastAt.y, kTop);
    EXPECT_GT(b.lastAt.y + step, kTop);
  }
  EXPECT_GE(gone, 14);
}

TEST_F(HeroDemo, TheLevelScrollsDownSteadilyAndKeepsItsActors) {
  for (std::int64_t frame = 2; frame <= lastFrame(); ++frame) {
    const float dy = frames_.at(frame).level.world.y - frames_.at(frame - 1).level.world.y;
    ASSERT_NEAR(dy, -kLevelSpeed * gameDt(frame), 1e-5f) << "frame " << frame;
  }
  const ActorState& end = frames_.at(lastFrame()).level;
  EXPECT_TRUE(end.dontAutoDestroy) << "it carries actors, so it is never thrown away";
  EXPECT_TRUE(end.exists);
}

// First frame on which `pred` holds for the actor, or 0.
template <class Pred>
std::int64_t firstFrame(const std::map<std::int64_t, FrameState>& frames, const std::string& name, Pred pred) {
  for (const auto& [frame, s] : frames)
    if (pred(s.actors.at(name))) return frame;
  return 0;
}

TEST_F(HeroDemo, AFlyDriftsLeftIsSeenAndIsThrownAwayJustPastTheLeftSide) {
  const auto& fr = frames_;
  const std::int64_t seen = firstFrame(fr, "Fly Left", [](const ActorState& a) { return a.isInView; });
  const std::int64_t gone = firstFrame(fr, "Fly Left", [](const ActorState& a) { return !a.exists; });
  ASSERT_GT(seen, 0);
  ASSERT_GT(gone, seen);
  EXPECT_FALSE(fr.at(seen).actors.at("Fly Left").dontAutoDestroy) << "removable once seen";
  // Its own drift left plus the level's scroll down.
  for (std::int64_t frame = 2; frame < gone; ++frame) {
    const Vector3 d = fr.at(frame).actors.at("Fly Left").world - fr.at(frame - 1).actors.at("Fly Left").world;
    ASSERT_NEAR(d.x, -1.5f * gameDt(frame), 1e-5f) << frame;
    ASSERT_NEAR(d.y, -kLevelSpeed * gameDt(frame), 1e-5f) << frame;
  }
  // Judged where it stood at the start of its step: gone in the frame after it was first seen past
  // the side.
  EXPECT_LT(fr.at(gone - 1).actors.at("Fly Left").world.x, -kSideX);
  EXPECT_GE(fr.at(gone - 2).actors.at("Fly Left").world.x, -kSideX);
}

TEST_F(HeroDemo, ADelayedFlyWaitsASecondInViewThenCrossesToTheRightAndIsThrownAway) {
  const auto& fr = frames_;
  const std::int64_t entered =
      firstFrame(fr, "Fly Late", [](const ActorState& a) { return a.exists && a.world.y < kEnterY; });
  const std::int64_t started = firstFrame(fr, "Fly Late", [](const ActorState& a) { return a.moveEnabled; });
  const std::int64_t gone = firstFrame(fr, "Fly Late", [](const ActorState& a) { return !a.exists; });
  ASSERT_GT(entered, 0);
  ASSERT_GT(started, entered);
  ASSERT_GT(gone, started);
  EXPECT_NEAR(float(started - entered) * dt(), 1.f, 2.5f * dt());
  for (std::int64_t frame = 2; frame < started; ++frame)
    ASSERT_EQ(fr.at(frame).actors.at("Fly Late").local, (Vector3{-4, 13, -0.1f})) << "carried only, frame " << frame;
  for (std::int64_t frame = started + 1; frame < gone; ++frame) {
    const Vector3 d = fr.at(frame).actors.at("Fly Late").local - fr.at(frame - 1).actors.at("Fly Late").local;
    ASSERT_NEAR(d.x, 2.5f * gameDt(frame), 1e-5f) << frame;
    ASSERT_EQ(d.y, 0.f) << frame;
  }
  EXPECT_GT(fr.at(gone - 1).actors.at("Fly Late").world.x, kSideX);
  EXPECT_LE(fr.at(gone - 2).actors.at("Fly Late").world.x, kSideX);
}

TEST_F(HeroDemo, AVillagerLetsGoOfTheLevelTwoSecondsAfterComingIntoViewAndStaysPut) {
  const auto& fr = frames_;
  const std::int64_t entered = firstFrame(fr, "Villager Stop", [](const ActorState& a) { return a.world.y < kEnterY; });
  const std::int64_t letGo = firstFrame(fr, "Villager Stop", [](const ActorState& a) { return a.parent.empty(); });
  ASSERT_GT(entered, 0);
  ASSERT_GT(letGo, entered);
  EXPECT_NEAR(float(letGo - entered) * dt(), 2.f, 2.5f * dt());
  const Vector3 at = fr.at(letGo).actors.at("Villager Stop").world;
  EXPECT_GT(at.y, -kTop);
  EXPECT_LT(at.y, kTop) << "it stops where the player sees it";
  for (std::int64_t frame = letGo; frame <= lastFrame(); ++frame) {
    const ActorState& v = fr.at(frame).actors.at("Villager Stop");
    ASSERT_TRUE(v.exists);
    ASSERT_EQ(v.world, at) << frame;
    ASSERT_FALSE(v.moveEnabled) << frame;
  }
}

TEST_F(HeroDemo, ActorsStillOnScreenAtTheEndWereSeenAndCanBeThrownAwayLater) {
  const FrameState& end = frames_.at(lastFrame());
  for (const char* name : {"Villager Drift", "Fly Dive", "Villager Stop"}) {
    const ActorState& a = end.actors.at(name);
    ASSERT_TRUE(a.exists) << name;
    EXPECT_TRUE(a.isInView) << name;
    EXPECT_FALSE(a.dontAutoDestroy) << name;
    EXPECT_LT(std::fabs(a.world.x), kHalfWidth) << name;
  }
  // The diving fly adds its own speed to the scroll.
  const Vector3 d = end.actors.at("Fly Dive").world - frames_.at(lastFrame() - 1).actors.at("Fly Dive").world;
  EXPECT_NEAR(d.y, -(kLevelSpeed + 1.f) * dt(), 1e-5f);
}

}  // namespace
}  // namespace bw
