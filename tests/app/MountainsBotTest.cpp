#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "actors/ArchetypeFollow.h"
#include "actors/VillagerObject.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "platform/io/Analytics.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Enough frames for the longest game the bot plays there and the end screen after it.
constexpr std::int64_t kFrames = 11500;

// What one bot game of a mountain level left behind, watched frame by frame.
struct MountainRun {
  int exitCode = -1;
  std::vector<std::string> warnings, errors;
  bool won = false;
  int saved = 0, total = 0;
  std::set<std::uint64_t> villagers;
  float playTime = -1;  // seconds, as the level's end reports them
  // Sideways reach of each bat on its loop; fastest fall of a boulder against the level's own
  // scrolling; gargoyles' distance to the hero as they first come in and the closest they came.
  std::map<std::string, std::pair<float, float>> batReach;
  float boulderFall = 0;
  std::map<std::string, float> chaseStart, chaseClosest;
};

MountainRun play(const std::string& level, std::uint32_t seed) {
  MountainRun run;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data = fs::temp_directory_path() /
                        ("bw-mountains-" + level + "-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::map<std::string, float> lastY;
  float levelY = 0;
  ProgramSetup setup;
  setup.makeBot = [seed] { return std::make_unique<Bot>(seed); };
  setup.afterFrame = [&](std::int64_t /*frame*/) {
    Engine& e = Engine::current();
    for (VillagerObject* v : e.findComponents<VillagerObject>())
      run.villagers.insert(Ref<SceneObject>(&v->object()).key());
    SceneObject* hero = e.findWithTag("Player");
    SceneObject* parent = e.findWithTag("Parent");
    const float scrolled = parent ? levelY - parent->transform().position().y : 0;
    if (parent) levelY = parent->transform().position().y;
    for (ArchetypeMove* mover : e.findComponents<ArchetypeMove>()) {
      SceneObject& o = mover->object();
      const std::string& name = o.name();
      const Vector3 p = o.transform().position();
      const bool inView = p.y < 9.6f && p.y > -9.6f;
      if (name.find(" Bat ") != std::string::npos && inView && !mover->IsDestroyed) {
        auto [it, fresh] = run.batReach.try_emplace(name, p.x, p.x);
        it->second = {std::min(it->second.first, p.x), std::max(it->second.second, p.x)};
      }
      if (name == "Boulder" || name.rfind("Boulder ", 0) == 0) {
        if (inView && lastY.count(name)) run.boulderFall = std::max(run.boulderFall, (lastY[name] - p.y) - scrolled);
        lastY[name] = p.y;
      }
    }
    for (ArchetypeFollow* g : e.findComponents<ArchetypeFollow>()) {
      if (!g->IsInView || !hero || g->FollowDuration <= 0) continue;
      const float apart = std::fabs(g->transform().position().x - hero->transform().position().x);
      const std::string& name = g->object().name();
      run.chaseStart.try_emplace(name, apart);
      run.chaseClosest[name] = std::min(run.chaseClosest.count(name) ? run.chaseClosest[name] : apart, apart);
    }
  };
  test::GameRun game =
      test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene", level, "--bot",
                     "--seed", std::to_string(seed), "--frames", std::to_string(kFrames)},
                    setup);
  run.exitCode = game.exitCode;
  run.warnings = game.warnings;
  run.errors = game.errors;
  run.won = GameConfig::GameWon;
  run.saved = GameConfig::VillagersSaved;
  run.total = GameConfig::Multiplier;
  for (const AnalyticsEvent& ev : Analytics::sent())
    if (ev.name == "levelEnd")
      if (auto t = ev.values.find("time"); t != ev.values.end())
        if (const float* seconds = std::get_if<float>(&t->second)) run.playTime = *seconds;
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

using Case = std::tuple<std::string, std::uint32_t>;

// The bot plays both levels of the mountains on three seeds, through the finger alone.
class MountainsBot : public ::testing::TestWithParam<Case> {
 protected:
  static void TearDownTestSuite() { runs_.clear(); }
  static const MountainRun& run() {
    auto it = runs_.find(GetParam());
    if (it == runs_.end()) it = runs_.emplace(GetParam(), play(std::get<0>(GetParam()), std::get<1>(GetParam()))).first;
    return it->second;
  }
  static inline std::map<Case, MountainRun> runs_;
};

TEST_P(MountainsBot, WinsInTwoToThreeMinutesWithEveryVillagerFreed) {
  const MountainRun& r = run();
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  EXPECT_TRUE(r.won);
  EXPECT_GT(r.playTime, 120.f);
  EXPECT_LT(r.playTime, 180.f);
  // The end screen's total is every villager the level really brings, and all were freed.
  EXPECT_EQ(r.total, int(r.villagers.size()));
  EXPECT_EQ(r.saved, r.total);
  EXPECT_GE(r.total, 20);
}

TEST_P(MountainsBot, BatsCircleBouldersTumbleAndGargoylesGiveChase) {
  const MountainRun& r = run();
  ASSERT_FALSE(r.batReach.empty());
  int circling = 0;
  for (const auto& [name, reach] : r.batReach) circling += reach.second - reach.first > 2.f ? 1 : 0;
  // Bubbles pop many a bat as it comes in; the ones that live on fly their loops across the view.
  EXPECT_GE(circling, 3);
  EXPECT_GT(r.boulderFall * 60.f, 3.f) << "boulders fall faster than the level scrolls (units a second)";
  if (std::get<0>(GetParam()) == "Level3.2") {
    ASSERT_FALSE(r.chaseStart.empty());
    int closed = 0;
    for (const auto& [name, start] : r.chaseStart) closed += r.chaseClosest.at(name) < start - 0.5f ? 1 : 0;
    EXPECT_GT(closed, 0) << "a gargoyle closes in on the hero";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MountainsBot,
                         ::testing::Combine(::testing::Values("Level3.1", "Level3.2"), ::testing::Values(1u, 2u, 3u)),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string level = std::get<0>(i.param);
                           level.erase(std::remove(level.begin(), level.end(), '.'), level.end());
                           return level + "Seed" + std::to_string(std::get<1>(i.param));
                         });

// The bot's recorded games replay with every state check met, to the same win: a change to what
// the levels do shows here first (record them again as the README says when it is meant).
TEST(MountainsReplay, TheRecordedBotGamesReplayWithEveryCheckMet) {
  for (const auto& [level, file] :
       {std::pair{"Level3.1", "level3-1-bot.rec"}, std::pair{"Level3.2", "level3-2-bot.rec"}}) {
    SCOPED_TRACE(level);
    GameConfig::RestoreStartValuesForTesting();
    const fs::path data = fs::temp_directory_path() / ("bw-mountains-replay-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const fs::path recording = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level" / file;
    test::GameRun game = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(),
                                        "--scene", level, "--replay", recording.string()});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    EXPECT_EQ(game.warnings, std::vector<std::string>{});
    EXPECT_TRUE(GameConfig::GameWon);
    EXPECT_EQ(GameConfig::VillagersSaved, GameConfig::Multiplier);
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  GameConfig::RestoreStartValuesForTesting();
}

}  // namespace
}  // namespace bw
