// The farms' two levels played by the bot: their own enemies do what they are there for. Crows
// swoop across the field from the side they start on, goats charge at the hero and then butt on
// their path, and the wizard fights in each level's own way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/ArchetypeBoss.h"
#include "actors/ArchetypeFollow.h"
#include "actors/ArchetypeMove.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The length of each run. The bot has to win within it, or won stays false.
constexpr std::int64_t kFrames = 9000;
// The wizard is recorded only below this height, so his way in from above does not widen his
// sideways range.
constexpr float kHalfViewHeight = 9.6f;

// The path of one crow, kept as extremes. The limits start at huge opposite values so that the
// first point replaces them: x of -4, -1, then 2 gives startX -4, minX -4 and maxX 2.
struct Flight {
  float startX = 0, minX = 1e9f, maxX = -1e9f, lowest = 1e9f, startY = 0;
  bool seen = false;
  void add(const Vector3& p) {
    if (!seen) {
      startX = p.x;
      startY = p.y;
    }
    seen = true;
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    lowest = std::min(lowest, p.y);
  }
};

// One goat's charge and what follows it. A startApart of -1 means not yet measured, which no real
// distance can be.
struct Charge {
  float startApart = -1, closestApart = 1e9f;
  bool chased = false, pathAfter = false;
  float pathMinY = 1e9f, pathMaxY = -1e9f;
};

// What one run leaves behind for the tests. Crows and goats are keyed by object name, so their
// samples from different frames gather in one entry.
struct FarmRun {
  int exitCode = -1;
  std::string err;
  bool won = false;
  std::map<std::string, Flight> crows;
  std::map<std::string, Charge> goats;
  float bossMinX = 1e9f, bossMaxX = -1e9f;
  ArchetypeBoss::Movements bossMovement{};
  ArchetypeBoss::ShootModes bossShooting{};
  int bossHealth = 0;
  float bossInterval = 0, bossShotSpeed = 0;
};

// Plays one level with the bot and samples it after each frame. GameConfig holds static state, so
// it is restored before the run and again after it, or one level's values would reach the next.
// The process id in the folder's name keeps test processes running side by side out of each
// other's data.
FarmRun play(const std::string& level) {
  FarmRun run;
  const fs::path data = fs::temp_directory_path() / ("bw-farms-" + level + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  GameConfig::RestoreStartValuesForTesting();
  ProgramSetup setup;
  setup.makeBot = [] { return std::make_unique<Bot>(1); };
  setup.afterFrame = [&](std::int64_t) {
    Engine& e = Engine::current();
    SceneObject* hero = e.findWithTag("Player");
    for (SceneObject* crow : e.findAllWithTag("Crow"))
      // From the moment it is in view on: before, it only rides down with the field.
      if (auto* mover = crow->findInSubtree<ArchetypeMove>(); mover && mover->IsInView && !mover->IsDestroyed)
        run.crows[crow->name()].add(crow->transform().position());
    for (ArchetypeFollow* goat : e.findComponents<ArchetypeFollow>()) {
      // A goat out of view or destroyed is left out, and so is any frame without a hero, as there
      // is no distance to measure then.
      if (goat->object().tag() != "Goat" || !goat->IsInView || goat->IsDestroyed || !hero) continue;
      Charge& c = run.goats[goat->object().name()];
      const Vector3 at = goat->transform().position();
      const float apart = std::hypot(at.x - hero->transform().position().x, at.y - hero->transform().position().y);
      // A FollowDuration above zero marks the charge. The first such frame fixes the starting
      // distance, and later ones can only lower the closest.
      if (goat->FollowDuration > 0) {
        if (c.startApart < 0) c.startApart = apart;
        c.closestApart = std::min(c.closestApart, apart);
        c.chased = true;
      } else if (c.chased) {
        // Reached only after a charge has been seen, so movement before it never counts as the
        // path.
        c.pathAfter = true;
        // Measured against the field, which carries the path down the screen.
        if (SceneObject* field = e.find("Level")) {
          // A goat at 3 with the field at -5 gives 8, and still 8 once both have sunk by 1. Only
          // the goat's own movement widens the range.
          const float y = at.y - field->transform().position().y;
          c.pathMinY = std::min(c.pathMinY, y);
          c.pathMaxY = std::max(c.pathMaxY, y);
        }
      }
    }
    if (SceneObject* wizard = e.find("Wizard"); wizard && wizard->transform().position().y < kHalfViewHeight) {
      run.bossMinX = std::min(run.bossMinX, wizard->transform().position().x);
      run.bossMaxX = std::max(run.bossMaxX, wizard->transform().position().x);
      if (auto* boss = wizard->findInSubtree<ArchetypeBoss>()) {
        // The settings are overwritten each frame, so the last reading stands. Health keeps its
        // highest reading instead, so that lower values later in the fight do not replace it.
        run.bossMovement = boss->MovementType;
        run.bossShooting = boss->ShootMode;
        run.bossInterval = boss->ProjectileInterval;
        run.bossShotSpeed = boss->ProjectileSpeed;
        run.bossHealth = std::max(run.bossHealth, int(boss->Health));
      }
    }
    // Once set it stays set, whatever GameWon holds in later frames.
    if (GameConfig::GameWon) run.won = true;
  };
  const test::GameRun game =
      test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene", level, "--bot",
                     "--seed", "1", "--frames", std::to_string(kFrames)},
                    setup);
  run.exitCode = game.exitCode;
  run.err = game.err;
  GameConfig::RestoreStartValuesForTesting();
  // The error_code overload does not throw, so a failed cleanup cannot lose the finished run.
  std::error_code ec;
  fs::remove_all(data, ec);
  return run;
}

// Plays each level once per process and hands the same result to each test that asks. References
// into a std::map stay valid when entries are added, which the wizard test relies on: it holds the
// second farm's run while asking for the first's.
const FarmRun& runOf(const std::string& level) {
  static std::map<std::string, FarmRun> runs;
  auto it = runs.find(level);
  if (it == runs.end()) it = runs.emplace(level, play(level)).first;
  return it->second;
}

class FarmLevels : public ::testing::TestWithParam<std::string> {};

TEST_P(FarmLevels, CrowsSwoopAcrossTheFieldFromTheSideTheyStartOn) {
  const FarmRun& run = runOf(GetParam());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_GE(run.crows.size(), 4u);
  int fromLeft = 0, fromRight = 0, flown = 0;
  for (const auto& [name, flight] : run.crows) {
    SCOPED_TRACE(name);
    // The bot pops most crows on their way; each one that got going flew away from its own side
    // and dipped toward the hero as it went.
    const bool left = flight.startX < 0;
    (left ? fromLeft : fromRight) += 1;
    // A crow popped before it got this far counts for its side but is not judged. One starting at
    // x = -5 and reaching 1 is judged: its minX must lie within 0.3 of -5, so it may not have
    // strayed outward first.
    if (flight.maxX - flight.minX > 1.5f) {
      ++flown;
      EXPECT_NEAR(left ? flight.minX : flight.maxX, flight.startX, 0.3f) << "flew the wrong way";
      EXPECT_LT(flight.lowest, flight.startY - 1) << "flew level";
    }
  }
  EXPECT_GT(fromLeft, 0);
  EXPECT_GT(fromRight, 0);
  EXPECT_GE(flown, 3);
}

TEST_P(FarmLevels, GoatsChargeAtTheHeroThenButtOnTheirPath) {
  const FarmRun& run = runOf(GetParam());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_GE(run.goats.size(), 3u);
  int charged = 0;
  for (const auto& [name, c] : run.goats) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(c.chased);
    // The goat must have closed in by more than 3: from 7 apart to 3.5 counts, to 4.5 does not.
    if (c.closestApart < c.startApart - 3) ++charged;
    // A goat destroyed during its charge has no path to measure.
    if (c.pathAfter) {
      EXPECT_GT(c.pathMaxY - c.pathMinY, 1.5f) << "the goat stood still after its charge";
    }
  }
  EXPECT_GE(charged, 2);
}

TEST_P(FarmLevels, TheLevelIsWonAgainstItsOwnWizard) {
  const FarmRun& run = runOf(GetParam());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.won);
  if (GetParam() == "Level2.1") {
    // He goes where the hero goes.
    EXPECT_GT(run.bossMaxX - run.bossMinX, 2);
    EXPECT_EQ(run.bossMovement, ArchetypeBoss::Movements::Follow);
    EXPECT_EQ(run.bossShooting, ArchetypeBoss::ShootModes::Random);
  } else {
    EXPECT_EQ(run.bossMovement, ArchetypeBoss::Movements::AvoidPlayerPosition);
    EXPECT_EQ(run.bossShooting, ArchetypeBoss::ShootModes::AtPlayer);
    // The second farm's wizard is measured against the first's: more health, shorter pauses
    // between shots, faster shots. Run alone, this test plays the first farm as well.
    const FarmRun& first = runOf("Level2.1");
    EXPECT_GT(run.bossHealth, first.bossHealth);
    EXPECT_LT(run.bossInterval, first.bossInterval);
    EXPECT_GT(run.bossShotSpeed, first.bossShotSpeed);
  }
}

INSTANTIATE_TEST_SUITE_P(Farms, FarmLevels, ::testing::Values("Level2.1", "Level2.2"),
                         [](const ::testing::TestParamInfo<std::string>& each) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // the dot in "Level2.1" rules out the level's own name.
                           return each.param == "Level2.1" ? std::string("FirstFarm") : std::string("SecondFarm");
                         });

}  // namespace
}  // namespace bw
