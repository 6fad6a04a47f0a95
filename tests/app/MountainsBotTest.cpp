#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "actors/ArchetypeFollow.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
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
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

using Case = std::tuple<std::string, std::uint32_t>;

// The bot plays both levels of the mountains on three seeds, and their enemies are watched at work
// (winning every level is the shared level bot test's part).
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

}  // namespace
}  // namespace bw
