// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ArchetypeFollow.h"
#include "actors/VillagerObject.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/io/Device.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// What the first level holds: fifteen villagers placed in it, and six its three spawners bring
// (one, then two cycles of two plus the first again, then one cycle plus the first again).
constexpr int kPlacedVillagers = 15;
constexpr int kSpawnedVillagers = 6;
// Flies the spawners make: two between the villagers of the second villager spawner, three from the
// fly spawner.
constexpr int kSpawnedFlies = 5;
constexpr int kBossPoints = 1000;
constexpr std::int64_t kFrames = 12000;

// How far an actor got sideways, and how often it turned back, while it lived.
struct Track {
  float minX = 1e9f, maxX = -1e9f;
  float lastX = 0, lastDx = 0;
  int turns = 0;
  bool seen = false;
  void add(float x) {
    if (seen) {
      const float dx = x - lastX;
      if (std::fabs(dx) > 1e-4f) {
        if (lastDx != 0 && (dx > 0) != (lastDx > 0)) ++turns;
        lastDx = dx;
      }
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    lastX = x;
    seen = true;
  }
  float span() const { return maxX - minX; }
};

// One run of `bubblewake --headless --scene Level1.1 args... --dump-state` in a data folder of its
// own, watched after every frame.
struct ProgramRun {
  int exitCode = -1;
  Json dump;
  std::string err;
  std::vector<std::string> warnings, errors;
};

ProgramRun runLevel(const std::string& name, std::vector<std::string> args,
                    std::function<void(std::int64_t)> afterFrame,
                    std::function<std::unique_ptr<InputSource>()> bot = {}) {
  ProgramRun run;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data = fs::temp_directory_path() / ("bw-level11-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  args.insert(args.begin(), {"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene",
                             "Level1.1", "--dump-state"});
  ProgramSetup setup;
  setup.makeBot = std::move(bot);
  setup.afterFrame = std::move(afterFrame);
  test::GameRun game = test::runGame(args, setup);
  run.exitCode = game.exitCode;
  run.warnings = std::move(game.warnings);
  run.errors = std::move(game.errors);
  run.err = std::move(game.err);
  run.dump = Json::parse(game.out);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

struct BotLevelRun : ProgramRun {
  std::set<std::uint64_t> villagers, spawnedVillagers, spawnedFlies, projectiles;
  // Projectiles that fell straight and those that flew off at an angle, judged on their second frame.
  int straightShots = 0, angledShots = 0;
  std::map<std::string, Track> paths;
  // Closest the snakes came sideways to the hero while chasing, and how far they started from it.
  std::map<std::string, float> chaseStart, chaseClosest;
  Track boss;
  int hurts = 0;
  std::map<Spells, int> mostLevels;
  int biggestScoreStep = 0;
  std::int64_t wonAt = -1;
};

struct ShotSeen {
  Vector3 first;
  int frames = 0;
};

BotLevelRun play(std::uint32_t seed, std::vector<std::string> extra = {}) {
  BotLevelRun run;
  const bool replaying = std::find(extra.begin(), extra.end(), "--replay") != extra.end();
  if (!replaying) extra.push_back("--bot");
  extra.insert(extra.end(), {"--frames", std::to_string(kFrames), "--seed", std::to_string(seed)});
  bool hurt = false;
  int lastScore = 0;
  std::map<std::uint64_t, ShotSeen> shots;
  auto watch = [&](std::int64_t frame) {
    Engine& e = Engine::current();
    SceneObject* heroObject = e.findWithTag("Player");
    ArchetypePlayer* hero = heroObject ? heroObject->component<ArchetypePlayer>() : nullptr;
    if (hero) {
      if (hero->LifeLossRunning && !hurt) ++run.hurts;
      hurt = hero->LifeLossRunning;
      for (Spells s : {Spells::SpeedShoot, Spells::ScatterShoot, Spells::BigShoot})
        run.mostLevels[s] = std::max(run.mostLevels[s], hero->levelsOf(s));
    }
    for (VillagerObject* v : e.findComponents<VillagerObject>()) {
      const std::uint64_t key = Ref<SceneObject>(&v->object()).key();
      run.villagers.insert(key);
      if (v->Spawned) run.spawnedVillagers.insert(key);
    }
    for (SceneObject* fly : e.findAllWithTag("Fly"))
      if (fly->name() == "Fly") run.spawnedFlies.insert(Ref<SceneObject>(fly).key());
    for (const char* name :
         {"Fly Once 1", "Fly Loop 1", "Fly PingPong 1", "Fly Once 2", "Fly Loop 2", "Fly PingPong 2", "Villager 10"})
      // From a screen above the view on: the looping and swinging ones are under way as they come in.
      if (SceneObject* o = e.find(name); o && o->transform().position().y < 2 * 9.6f)
        if (auto* mover = o->component<ArchetypeMove>(); mover && !mover->IsDestroyed)
          run.paths[name].add(o->transform().position().x);
    for (ArchetypeFollow* snake : e.findComponents<ArchetypeFollow>()) {
      const std::string& name = snake->object().name();
      if (!snake->IsInView || !heroObject) continue;
      const float apart = std::fabs(snake->transform().position().x - heroObject->transform().position().x);
      if (!run.chaseStart.count(name)) run.chaseStart[name] = apart;
      // The chase lasts the template's three seconds from coming into view.
      if (snake->FollowDuration > 0)
        run.chaseClosest[name] = std::min(run.chaseClosest.count(name) ? run.chaseClosest[name] : apart, apart);
    }
    if (SceneObject* wizard = e.find("Wizard"); wizard && wizard->transform().position().y < 9.6f)
      run.boss.add(wizard->transform().position().x);
    for (ArchetypeMove* mover : e.findComponents<ArchetypeMove>()) {
      SceneObject* root = &mover->object();
      if (root->name() != "Orb" && root->name() != "Spark") continue;
      const std::uint64_t key = Ref<SceneObject>(root).key();
      run.projectiles.insert(key);
      ShotSeen& s = shots[key];
      if (++s.frames == 1) {
        s.first = root->transform().position();
      } else if (s.frames == 2) {
        const Vector3 now = root->transform().position();
        (std::fabs(now.x - s.first.x) < 1e-3f ? run.straightShots : run.angledShots) += 1;
      }
    }
    // The end screen multiplies the score later, all at once.
    if (run.wonAt < 0) run.biggestScoreStep = std::max(run.biggestScoreStep, GameConfig::Score - lastScore);
    lastScore = GameConfig::Score;
    if (run.wonAt < 0 && GameConfig::GameWon) run.wonAt = frame;
  };
  static_cast<ProgramRun&>(run) = runLevel("bot-" + std::to_string(seed) + (replaying ? "-replay" : ""), extra, watch,
                                           [seed] { return std::make_unique<Bot>(seed); });
  return run;
}

// The bot plays the whole first level on three seeds, through the finger alone.
class Level11Bot : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  // Each seed is played once, by the first test that needs it: ctest runs every test in a
  // process of its own, which then plays only its own seed.
  static void TearDownTestSuite() { runs_.clear(); }
  static const BotLevelRun& run() {
    auto it = runs_.find(GetParam());
    if (it == runs_.end()) it = runs_.emplace(GetParam(), play(GetParam())).first;
    return it->second;
  }

  static inline std::map<std::uint32_t, BotLevelRun> runs_;
};

TEST_P(Level11Bot, WinsTheLevelWithEveryVillagerSavedAndNoProblem) {
  const BotLevelRun& r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  ASSERT_TRUE(r.dump.isObject());
  const Json& config = r.dump["GameConfig"];
  EXPECT_TRUE(config["GameOver"].boolean());
  EXPECT_TRUE(config["GameWon"].boolean());
  const Json& end = r.dump["analytics"].back();
  EXPECT_EQ(end["event"], "levelEnd");
  EXPECT_TRUE(end["values"]["finishedLevel"].boolean());
  // Two to three minutes of play.
  const float time = float(end["values"]["time"].number());
  EXPECT_GT(time, 120.f);
  EXPECT_LT(time, 180.f);
  EXPECT_LT(r.wonAt, kFrames - 600) << "the end screen had time to count";
}

TEST_P(Level11Bot, TheVillagerTotalIsTheVillagersTheLevelReallyPlaces) {
  const BotLevelRun& r = run();
  const Json& config = r.dump["GameConfig"];
  EXPECT_EQ(int(r.villagers.size()), kPlacedVillagers + kSpawnedVillagers);
  EXPECT_EQ(int(r.spawnedVillagers.size()), kSpawnedVillagers);
  EXPECT_EQ(config["Multiplier"].integer(), int(r.villagers.size()));
  // Three stars: every one of them freed.
  EXPECT_EQ(config["VillagersSaved"].integer(), config["Multiplier"].integer());
  EXPECT_EQ(int(r.spawnedFlies.size()), kSpawnedFlies);
}

// Bubbles may pop a path actor as soon as it comes in: of each kind of path, one of the level's two
// actors at least is seen to go sideways and turn back.
TEST_P(Level11Bot, ActorsOnEachKindOfPathMoveSidewaysAndTurnBack) {
  const BotLevelRun& r = run();
  auto followed = [&r](const std::string& name) {
    auto it = r.paths.find(name);
    return it != r.paths.end() && it->second.span() > 1.f && it->second.turns >= 1;
  };
  for (const char* kind : {"Once", "Loop", "PingPong"}) {
    SCOPED_TRACE(kind);
    const std::string fly = std::string("Fly ") + kind + " ";
    const bool a = followed(fly + "1"), b = followed(fly + "2");
    EXPECT_TRUE(a || b);
  }
  EXPECT_TRUE(followed("Villager 10")) << "the villager walking to and fro";
}

// Bubbles may pop a snake just before it comes in: every snake that came into view closed in, and
// one at least did.
TEST_P(Level11Bot, SnakesCloseInOnTheHeroBeforeTakingTheirPath) {
  const BotLevelRun& r = run();
  EXPECT_GE(r.chaseStart.size(), 1u) << "a snake came into view";
  for (const char* name : {"Snake 1", "Snake 2"}) {
    SCOPED_TRACE(name);
    if (!r.chaseStart.count(name)) continue;
    EXPECT_LT(r.chaseClosest.at(name), std::max(r.chaseStart.at(name) * 0.5f, 0.5f));
  }
}

TEST_P(Level11Bot, JuiceFillsTheMetersAndTheWizardMovesShootsAndPaysItsPoints) {
  const BotLevelRun& r = run();
  for (Spells s : {Spells::SpeedShoot, Spells::ScatterShoot, Spells::BigShoot})
    EXPECT_GE(r.mostLevels.at(s), 1) << int(s);
  EXPECT_GT(r.boss.span(), 1.f) << "it dodges the bubbles sideways";
  EXPECT_GE(r.projectiles.size(), 3u);
  // Aimed at the hero, off to the side of the wizard more often than not.
  EXPECT_GT(r.angledShots, r.straightShots);
  EXPECT_GE(r.biggestScoreStep, kBossPoints) << "its points arrive at once";
  EXPECT_LT(r.biggestScoreStep, kBossPoints + 100);
}

// Rocks bump the hero and harmful actors cost a power-up: the level does reach the hero even when
// it wins.
TEST_P(Level11Bot, TheHeroIsTouchedOnTheWay) {
  const BotLevelRun& r = run();
  int bumps = 0;
  for (const Json& sound : r.dump["sounds"]) bumps += sound == "obstacle" ? 1 : 0;
  EXPECT_GE(bumps + r.hurts, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Level11Bot, ::testing::Values(1u, 2u, 3u),
                         [](const auto& each) { return "Seed" + std::to_string(each.param); });

// A recorded finger waits in the way of the first rock, then of the first thorn bush: the rock only
// bumps the hero, the thorn bush, met without a power-up, ends the level lost.
TEST(Level11Obstacles, TheFirstRockBumpsTheHeroAndTheFirstThornBushTakesItsLife) {
  const std::string recording = (fs::path(BW_SOURCE_DIR) / "tests/fixtures/level/level1-1-obstacles.rec").string();
  std::vector<std::int64_t> bumps;
  std::int64_t hurtAt = -1, closestRockAt = -1;
  float closestRock = 1e9f;
  int vibrations = Device::vibrateCount();
  auto watch = [&](std::int64_t frame) {
    Engine& e = Engine::current();
    if (Device::vibrateCount() != vibrations) bumps.push_back(frame);
    vibrations = Device::vibrateCount();
    SceneObject* hero = e.findWithTag("Player");
    ArchetypePlayer* player = hero ? hero->component<ArchetypePlayer>() : nullptr;
    if (player && player->LifeLossRunning && hurtAt < 0) hurtAt = frame;
    SceneObject* rock = e.find("Rock Actor 1");
    if (hero && rock) {
      const Vector3 h = hero->transform().position(), r = rock->transform().position();
      if (const float apart = std::hypot(h.x - r.x, h.y - r.y); apart < closestRock) {
        closestRock = apart;
        closestRockAt = frame;
      }
    }
  };
  const ProgramRun run = runLevel("obstacles", {"--replay", recording}, watch);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.warnings, std::vector<std::string>{});
  // The hero's outline and the rock's touch: 0.55 and 0.6.
  EXPECT_LT(closestRock, 0.55f + 0.6f) << closestRockAt;
  ASSERT_FALSE(bumps.empty());
  EXPECT_NEAR(double(bumps.front()), double(closestRockAt), 60) << "bumped as the rock went by";
  EXPECT_GT(hurtAt, closestRockAt + 300) << "the rock took nothing; the thorn bush came later";
  const Json& dump = run.dump;
  ASSERT_TRUE(dump.isObject());
  EXPECT_FALSE(dump["GameConfig"]["GameWon"].boolean());
  EXPECT_TRUE(dump["GameConfig"]["GameOver"].boolean());
  const Json& end = dump["analytics"].back();
  EXPECT_EQ(end["event"], "levelEnd");
  EXPECT_FALSE(end["values"]["finishedLevel"].boolean());
  EXPECT_EQ(end["values"]["killerName"], "Thorn Bush Actor 1");
}

// The bot's recorded finger replays the same game without it, to the same final state.
TEST(Level11BotReplay, ARecordedBotRunReplaysToTheSameStateDump) {
  const fs::path rec = fs::temp_directory_path() / ("bw-level11-bot-" + std::to_string(::getpid()) + ".rec");
  const BotLevelRun played = play(4, {"--record", rec.string()});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const BotLevelRun replayed = play(4, {"--replay", rec.string()});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err << " (3: a state check of the recording did not match)";
  Json a = played.dump, b = replayed.dump;
  a = a.without("run");
  b = b.without("run");
  EXPECT_EQ(b.text(), a.text());
  EXPECT_TRUE(a["GameConfig"]["GameWon"].boolean());
  std::error_code ec;
  fs::remove(rec, ec);
}

}  // namespace
}  // namespace bw
