// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "audio/AudioControl.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/ScoreEvent.h"
#include "core/SpellEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Analytics.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// The first level played headless from the start to its end with a recorded finger (see the
// recording's header for what it does when), its HUD buttons and overlay tapped by that finger.
// A full meter, an actor's hit and the boss's fall are raised here on fixed frames, as those
// actors would raise them.
constexpr std::int64_t kOverlayTouches[] = {151, 331};
// A button acts as the finger leaves it.
constexpr std::int64_t kPausePress = 265;
constexpr std::int64_t kResumePress = 305;
constexpr std::int64_t kSpeedSpells = 360;  // two full meters, one after the other
constexpr std::int64_t kHit = 400;          // an actor's hit while powered up
constexpr std::int64_t kEnd = 480;          // the fatal hit, or the boss's fall
constexpr int kBossPoints = 500;
constexpr int kFlyPoints = 10;
constexpr std::int64_t kFlyPop = 90;

struct FrameState {
  bool gamePaused = false, slowMo = false, gameOver = false, gameWon = false;
  float timeScale = 1;
  int score = 0;
  float interval = 0;
  int speedLevels = 0;
  bool poweredUp = false, heroActive = false, killed = false;
  bool overlayShown = false, pauseMenuShown = false;
  float music = -1;  // volume of the music really heard
  std::size_t analytics = 0;
};

struct LevelRun {
  int exitCode = -1;
  std::map<std::int64_t, FrameState> frames;
  std::vector<std::string> warnings, errors;
  std::vector<AnalyticsEvent> analytics;
  std::vector<Json> sinkLines;
  Json dump;
  std::string err;
  // Frame on which each analytics event was first seen.
  std::map<std::string, std::int64_t> sentAt;
};

GameManager* mainManager() {
  Camera* camera = Camera::mainCamera();
  return camera ? camera->object().component<GameManager>() : nullptr;
}

LevelRun play(bool win) {
  LevelRun run;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path recording = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level/level1-1.rec";
  const fs::path data =
      fs::temp_directory_path() / ("bw-level11-" + std::to_string(::getpid()) + (win ? "-won" : "-lost"));
  fs::remove_all(data);
  ProgramSetup setup;
  setup.afterFrame = [&run, win](std::int64_t frame) {
    Engine& engine = Engine::current();
    GameManager* manager = mainManager();
    ArchetypePlayer* hero = manager ? manager->playerArchetype() : nullptr;
    Events& bus = Events::instance();
    if (frame == kFlyPop) bus.Raise(ScoreEvent(kFlyPoints));
    if (frame == kSpeedSpells) {
      bus.Raise(SpellEvent(Spells::SpeedShoot, true));
      bus.Raise(SpellEvent(Spells::SpeedShoot, true));
    }
    if (frame == kHit && hero) hero->BeginPlayerHit(false, "");
    if (frame == kEnd && hero) {
      if (win) {
        bus.Raise(ScoreEvent(kBossPoints));
        bus.Raise(GameEndEvent(true, ""));
      } else {
        hero->Killed = true;
        hero->BeginPlayerHit(true, "Fly 7");
      }
    }

    FrameState s;
    s.gamePaused = GameConfig::GamePaused;
    s.slowMo = GameConfig::SlowMo;
    s.gameOver = GameConfig::GameOver;
    s.gameWon = GameConfig::GameWon;
    s.timeScale = engine.time().timeScale();
    s.score = GameConfig::Score;
    s.interval = GameConfig::NumBubblesInterval;
    if (hero) {
      s.speedLevels = hero->levelsOf(Spells::SpeedShoot);
      s.poweredUp = hero->PoweredUp();
      s.heroActive = hero->object().isActiveInTree();
      s.killed = hero->Killed;
    }
    if (manager && manager->AudioController != nullptr)
      if (AudioSource* music = manager->AudioController->CurrentMusicSource()) s.music = music->volume();
    if (SceneObject* hud = engine.find("GameUI")) {
      if (SceneObject* overlay = hud->findChild("SlowMoWrap")) s.overlayShown = overlay->isActiveInTree();
      if (SceneObject* menu = hud->findChild("PauseUI")) s.pauseMenuShown = menu->isActiveInTree();
    }
    s.analytics = Analytics::sent().size();
    for (const AnalyticsEvent& e : Analytics::sent()) run.sentAt.try_emplace(e.name, frame);
    run.frames[frame] = s;
  };
  test::GameRun game = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--scene", "Level1.1", "--replay",
                                      recording.string(), "--data-dir", data.string(), "--dump-state"},
                                     setup);
  run.exitCode = game.exitCode;
  run.warnings = std::move(game.warnings);
  run.errors = std::move(game.errors);
  run.analytics = Analytics::sent();
  run.err = std::move(game.err);
  run.dump = Json::parse(game.out);
  std::ifstream sink(data / "analytics.jsonl");
  for (std::string line; std::getline(sink, line);) run.sinkLines.push_back(Json::parse(line));
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

class Level11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lost_ = play(false);
    won_ = play(true);
  }
  static void TearDownTestSuite() {
    lost_ = {};
    won_ = {};
  }
  static const FrameState& at(const LevelRun& r, std::int64_t frame) { return r.frames.at(frame); }

  static inline LevelRun lost_, won_;
};

TEST_F(Level11, PlaysEveryRecordedFrameWithoutAProblem) {
  for (const LevelRun* r : {&lost_, &won_}) {
    EXPECT_EQ(r->exitCode, 0) << r->err;
    EXPECT_EQ(r->frames.size(), 600u);
    EXPECT_EQ(r->errors, std::vector<std::string>{});
    EXPECT_EQ(r->warnings, std::vector<std::string>{});
  }
}

TEST_F(Level11, TheFirstTouchStartsPlayAndLiftingTheFingerStopsTime) {
  const LevelRun& r = lost_;
  EXPECT_FALSE(at(r, 1).gamePaused);
  EXPECT_FALSE(at(r, 120).slowMo);
  EXPECT_EQ(at(r, 120).timeScale, 1);
  EXPECT_FALSE(at(r, 120).overlayShown);
  for (std::int64_t f = 121; f <= 150; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(at(r, f).slowMo);
    EXPECT_EQ(at(r, f).timeScale, 0);
    EXPECT_TRUE(at(r, f).overlayShown);
  }
  EXPECT_FALSE(at(r, 152).overlayShown);
  // Touching the overlay lets time run; the next frame with the finger down is play again.
  EXPECT_EQ(at(r, 151).timeScale, 1);
  EXPECT_FALSE(at(r, 152).slowMo);
  EXPECT_FALSE(at(r, 152).gamePaused);
  EXPECT_TRUE(at(r, 241).slowMo);
}

TEST_F(Level11, ThePauseMenuHalvesTheMusicAndResumingReturnsToSlowMotion) {
  const LevelRun& r = lost_;
  const float full = at(r, 120).music;
  EXPECT_NEAR(full, 1, 1e-3) << "the level music, faded in to the saved volume";
  EXPECT_NEAR(at(r, kPausePress - 1).music, full, 1e-3);
  for (std::int64_t f = kPausePress; f < kResumePress; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(at(r, f).gamePaused);
    EXPECT_TRUE(at(r, f).slowMo);
    EXPECT_EQ(at(r, f).timeScale, 0);
    EXPECT_NEAR(at(r, f).music, full / 2, 1e-3);
    EXPECT_TRUE(at(r, f).pauseMenuShown);
    EXPECT_FALSE(at(r, f).overlayShown);
  }
  for (std::int64_t f = kResumePress; f < kOverlayTouches[1]; ++f) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(at(r, f).gamePaused);
    EXPECT_TRUE(at(r, f).slowMo) << "the finger taps resume, then the overlay";
    EXPECT_NEAR(at(r, f).music, full, 1e-3);
    EXPECT_TRUE(at(r, f).overlayShown);
  }
  EXPECT_FALSE(at(r, kOverlayTouches[1] + 1).slowMo);
  EXPECT_FALSE(at(r, kOverlayTouches[1] + 1).overlayShown);
  EXPECT_EQ(at(r, kOverlayTouches[1] + 1).timeScale, 1);
}

TEST_F(Level11, ScoreAndPowerUpsFollowTheGame) {
  const LevelRun& r = lost_;
  EXPECT_EQ(at(r, kFlyPop - 1).score, 0);
  EXPECT_EQ(at(r, kFlyPop).score, kFlyPoints);
  EXPECT_EQ(at(r, kSpeedSpells).speedLevels, 2);
  EXPECT_FLOAT_EQ(at(r, kSpeedSpells).interval, 0.125f);
  EXPECT_TRUE(at(r, kSpeedSpells).poweredUp);
  EXPECT_FALSE(at(r, kSpeedSpells).gamePaused) << "the banner does not stop play";
  // The hit takes the level at the end of its fourth blink, 0.8 s (48 frames) later.
  EXPECT_EQ(at(r, kHit + 46).speedLevels, 2);
  EXPECT_EQ(at(r, kHit + 49).speedLevels, 1);
  EXPECT_FLOAT_EQ(at(r, kHit + 49).interval, 0.25f);
  EXPECT_TRUE(at(r, kHit + 49).poweredUp);
  EXPECT_FALSE(at(r, kHit + 49).killed);
}

TEST_F(Level11, AFatalHitEndsTheLevelLostWithItsReport) {
  const LevelRun& r = lost_;
  EXPECT_FALSE(at(r, kEnd + 46).gameOver);
  EXPECT_TRUE(at(r, kEnd + 49).gameOver);
  EXPECT_TRUE(at(r, kEnd + 49).heroActive) << "it falls for a second first";
  EXPECT_EQ(at(r, kEnd + 49).timeScale, 1) << "slow motion is over";
  ASSERT_EQ(r.sentAt.count("levelEnd"), 1u);
  const std::int64_t endFrame = r.sentAt.at("levelEnd");
  EXPECT_NEAR(double(endFrame - kEnd), 108, 2) << "1.8 s after the contact";
  EXPECT_FALSE(at(r, endFrame).heroActive);
  EXPECT_FALSE(at(r, endFrame).gameWon);
  EXPECT_FLOAT_EQ(at(r, endFrame).interval, 0.5f);
  EXPECT_EQ(at(r, 600).analytics, 2u) << "one start, one end";
  const AnalyticsEvent& end = r.analytics.back();
  EXPECT_EQ(end.name, "levelEnd");
  EXPECT_FALSE(std::get<bool>(end.values.at("finishedLevel")));
  EXPECT_EQ(std::get<std::string>(end.values.at("killerName")), "Fly 7");
  EXPECT_EQ(std::get<std::string>(end.values.at("level")), "Level1.1");
  // Game time only: the half second and more spent in slow motion and the pause do not count.
  const float time = std::get<float>(end.values.at("time"));
  EXPECT_GT(time, 7.f);
  EXPECT_LT(time, 10.f - 1.5f);
  // Started by name, the level counts its ends as one the loader started would.
  EXPECT_EQ(std::get<int>(end.values.at("lostCount")), 1);
  EXPECT_EQ(std::get<int>(end.values.at("wonCount")), 0);
}

TEST_F(Level11, TheBossFallingEndsTheLevelWonWithItsPoints) {
  const LevelRun& r = won_;
  ASSERT_EQ(r.sentAt.count("levelEnd"), 1u);
  EXPECT_EQ(r.sentAt.at("levelEnd"), kEnd);
  // The boss's points are in the score as the level ends, on top of what the bubbles earned.
  EXPECT_EQ(at(r, kEnd).score, at(r, kEnd - 1).score + kBossPoints);
  EXPECT_TRUE(at(r, kEnd).gameWon);
  EXPECT_FALSE(at(r, kEnd).heroActive);
  EXPECT_FALSE(at(r, 600).killed);
  const AnalyticsEvent& end = r.analytics.back();
  EXPECT_TRUE(std::get<bool>(end.values.at("finishedLevel")));
  EXPECT_EQ(end.values.count("killerName"), 0u);
  EXPECT_EQ(at(r, 600).analytics, 2u);
}

// The same events reach the file of JSON lines and the state dump with the same keys and kinds.
TEST_F(Level11, TheReportsKeepTheirKeysAndValueKindsInTheSinkAndTheDump) {
  enum class Kind { String, Integer, Float, Boolean, Other };
  const std::map<std::string, std::map<std::string, Kind>> expected{
      {"levelStart", {{"level", Kind::String}, {"playCount", Kind::Integer}}},
      {"levelEnd",
       {{"finishedLevel", Kind::Boolean},
        {"time", Kind::Float},
        {"level", Kind::String},
        {"killerName", Kind::String},
        {"wonCount", Kind::Integer},
        {"lostCount", Kind::Integer}}},
  };
  auto kindOf = [](const Json& v) {
    if (v.isString()) return Kind::String;
    if (v.isBool()) return Kind::Boolean;
    if (v.isNumber()) return v.isInteger() ? Kind::Integer : Kind::Float;
    return Kind::Other;
  };
  ASSERT_TRUE(lost_.dump.isObject()) << "the state dump is JSON";
  ASSERT_TRUE(lost_.dump["analytics"].isArray());
  const std::vector<Json> dumped = lost_.dump["analytics"].elements();
  const std::vector<const std::vector<Json>*> sources{&lost_.sinkLines, &dumped};
  for (const std::vector<Json>* lines : sources) {
    ASSERT_EQ(lines->size(), 2u);
    for (const Json& line : *lines) {
      const std::string name = line.value("event", "");
      SCOPED_TRACE(name);
      ASSERT_EQ(expected.count(name), 1u);
      std::map<std::string, Kind> kinds;
      for (const auto& [key, value] : line["values"].members()) kinds[key] = kindOf(value);
      EXPECT_EQ(kinds, expected.at(name));
    }
  }
}

}  // namespace
}  // namespace bw
