// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "actors/VillagerObject.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// Longer than any level's three minutes of play; a won run stops once its end screen has counted.
constexpr std::int64_t kFrames = 15000;
constexpr std::int64_t kFramesAfterTheWin = 400;

// Levels where the bot cannot free every villager, and why. Every other level is won with all of
// them freed.
const std::map<std::string, std::string> kVillagersNotAllFreed = {};

// Every level of the game: the scenes of the content's index whose names start with "Level".
std::vector<std::string> levelScenes() {
  const Json index = Json::parse(test::readFile(fs::path(BW_CONTENT_DIR) / "scenes/index.json"));
  std::vector<std::string> levels;
  if (!index.isObject() || !index["scenes"].isArray()) return levels;
  for (const Json& name : index["scenes"])
    if (name.isString() && name.string().rfind("Level", 0) == 0) levels.push_back(name.string());
  return levels;
}

// "Level1.2" -> "Level1_2", for a test's name.
std::string caseName(std::string s) {
  std::replace(s.begin(), s.end(), '.', '_');
  return s;
}

struct Played {
  test::GameRun game;
  Json dump;
  std::set<std::uint64_t> villagers;  // every villager that was in the scene
  std::int64_t wonAt = -1;
};

// `bubblewake --headless --scene <level> --bot --seed <seed> --dump-state` in a data folder of its
// own; `more` are further options, `hook` runs after each frame too.
Played play(const std::string& level, std::uint32_t seed, std::vector<std::string> more = {},
            std::function<void(std::int64_t)> hook = {}) {
  Played p;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data = fs::temp_directory_path() / ("bw-level-bot-" + caseName(level) + "-" + std::to_string(seed) +
                                                     "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const bool replaying = std::find(more.begin(), more.end(), "--replay") != more.end();
  const bool framed = std::find(more.begin(), more.end(), "--frames") != more.end();
  std::vector<std::string> args{"--headless",  "--content", BW_CONTENT_DIR, "--data-dir",
                                data.string(), "--scene",   level,          "--dump-state"};
  if (!replaying) args.insert(args.end(), {"--bot", "--seed", std::to_string(seed)});
  if (!replaying && !framed) args.insert(args.end(), {"--frames", std::to_string(kFrames)});
  args.insert(args.end(), more.begin(), more.end());
  ProgramSetup setup;
  setup.makeBot = [seed] { return std::make_unique<Bot>(seed); };
  setup.afterFrame = [&p, hook, replaying](std::int64_t frame) {
    for (VillagerObject* v : Engine::current().findComponents<VillagerObject>())
      p.villagers.insert(Ref<SceneObject>(&v->object()).key());
    if (p.wonAt < 0 && GameConfig::GameWon) p.wonAt = frame;
    if (hook) hook(frame);
    if (!replaying && p.wonAt > 0 && frame >= p.wonAt + kFramesAfterTheWin) Engine::current().application().quit();
  };
  p.game = test::runGame(args, setup);
  p.dump = Json::parse(p.game.out);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return p;
}

struct LevelSeed {
  std::string level;
  std::uint32_t seed;
};

std::vector<LevelSeed> levelSeeds() {
  std::vector<LevelSeed> out;
  for (const std::string& level : levelScenes())
    for (std::uint32_t seed : {1u, 2u, 3u}) out.push_back({level, seed});
  return out;
}

// The bot plays every level of the game through, on three seeds, by the finger alone: it wins, in
// two to three minutes of play, with every villager freed, and the end screen's total is the
// villagers the level really had, those its spawners made included.
class LevelBot : public ::testing::TestWithParam<LevelSeed> {};

TEST_P(LevelBot, WinsWithEveryVillagerFreedInTwoToThreeMinutes) {
  const LevelSeed& c = GetParam();
  const Played p = play(c.level, c.seed);
  ASSERT_EQ(p.game.exitCode, 0) << p.game.err;
  EXPECT_EQ(p.game.warnings, std::vector<std::string>{});
  EXPECT_EQ(p.game.errors, std::vector<std::string>{});
  ASSERT_TRUE(p.dump.isObject());
  const Json& config = p.dump["GameConfig"];
  ASSERT_TRUE(config["GameWon"].boolean())
      << "score " << config["Score"] << ", lost to " << p.dump["analytics"].back()["values"].value("killerName", "?");
  const Json& end = p.dump["analytics"].back();
  EXPECT_EQ(end["event"], "levelEnd");
  EXPECT_TRUE(end["values"]["finishedLevel"].boolean());
  // Started by name, the level reports itself as the menu's loader would have named it.
  EXPECT_EQ(end["values"]["level"], c.level);
  EXPECT_EQ(end["values"].value("wonCount", 0), 1);
  EXPECT_EQ(p.dump["analytics"].front()["values"]["level"], c.level);
  const float time = float(end["values"]["time"].number());
  EXPECT_GT(time, 120.f);
  EXPECT_LT(time, 180.f);
  EXPECT_GT(p.villagers.size(), 0u);
  EXPECT_EQ(config["Multiplier"].integer(), int(p.villagers.size())) << "the end screen's total";
  if (auto reason = kVillagersNotAllFreed.find(c.level); reason != kVillagersNotAllFreed.end()) {
    GTEST_LOG_(INFO) << c.level << ": " << config["VillagersSaved"] << " of " << config["Multiplier"]
                     << " villagers freed: " << reason->second;
  } else {
    EXPECT_EQ(config["VillagersSaved"].integer(), config["Multiplier"].integer());
  }
  GTEST_LOG_(INFO) << c.level << " seed " << c.seed << ": won on frame " << p.wonAt << ", score " << config["Score"]
                   << ", " << config["VillagersSaved"] << " villagers, " << time << " s";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBot, ::testing::ValuesIn(levelSeeds()), [](const auto& each) {
  return caseName(each.param.level) + "_Seed" + std::to_string(each.param.seed);
});

// A bot run recorded with its checksums replays to the same game: tests/fixtures/level/<Level>.bot.rec.
std::vector<std::string> recordedLevels() {
  std::vector<std::string> out;
  const fs::path dir = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = ".bot.rec";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(name.substr(0, name.size() - suffix.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

class LevelBotReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelBotReplay, TheRecordedBotRunMeetsEveryCheckAndWins) {
  const std::string& level = GetParam();
  const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level" / (level + ".bot.rec");
  const Played p = play(level, 1, {"--replay", rec.string()});
  ASSERT_EQ(p.game.exitCode, 0) << p.game.err << " (3: a state check of the recording did not match; the README "
                                << "says how to record it again after a deliberate change)";
  EXPECT_EQ(p.game.warnings, std::vector<std::string>{});
  ASSERT_TRUE(p.dump.isObject());
  EXPECT_TRUE(p.dump["GameConfig"]["GameWon"].boolean());
  EXPECT_EQ(p.dump["GameConfig"]["VillagersSaved"], p.dump["GameConfig"]["Multiplier"]);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LevelBotReplay, ::testing::ValuesIn(recordedLevels()),
                         [](const auto& each) { return caseName(each.param); });

TEST(LevelBotFixtures, EveryLevelHasARecordedBotRun) {
  const std::vector<std::string> recorded = recordedLevels();
  for (const std::string& level : levelScenes())
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), level), recorded.end())
        << "tests/fixtures/level/" << level << ".bot.rec";
}

// The bot goes by game time: frames that keep the machine busy for longer play the same game.
TEST(LevelBotClock, ASlowMachinePlaysTheSameGame) {
  const std::string level = levelScenes().empty() ? "Level1.1" : levelScenes().front();
  const Played steady = play(level, 5, {"--frames", "900"});
  const Played slow = play(level, 5, {"--frames", "900"}, [](std::int64_t frame) {
    if (frame % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(4));
  });
  ASSERT_EQ(steady.game.exitCode, 0) << steady.game.err;
  ASSERT_EQ(slow.game.exitCode, 0) << slow.game.err;
  Json a = steady.dump, b = slow.dump;
  ASSERT_TRUE(a.isObject());
  ASSERT_TRUE(b.isObject());
  EXPECT_GT(a["input"]["framesTouched"].integer(), 600) << "the bot played";
  a = a.without("run");
  b = b.without("run");
  EXPECT_EQ(b.text(), a.text());
}

}  // namespace
}  // namespace bw
