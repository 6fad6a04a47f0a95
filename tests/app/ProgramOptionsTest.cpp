// The testers' switches and the program's answer to being sent away, through whole headless runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "gameplay/GameLevel.h"
#include "platform/io/Application.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// Every test plays whole games through run() and judges them by last_: exit code, error text and
// the state dumped to standard output. The runs share one process, so static switches such as
// GameLevel::PanelWanted could leak from one run into the next, and the tests check that they
// don't.
class ProgramOptionsTest : public ::testing::Test {
 protected:
  ProgramOptionsTest() {
    // The process id keeps test processes running side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("bw-program-options-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  ~ProgramOptionsTest() override {
    GameConfig::RestoreStartValuesForTesting();
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing, which in a destructor
    // would end the whole test program.
    fs::remove_all(root_, ec);
  }

  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content", BW_CONTENT_DIR,
                               "--data-dir", (root_ / "data").string()});
    ProgramSetup setup;
    // Copied at this point, so a test has to set afterFrame before it calls run().
    setup.afterFrame = afterFrame;
    // Each run replaces the last result; anything needed from an earlier one must be copied out
    // first.
    last_ = test::runGame(args, setup);
    return last_.exitCode;
  }

  // Names of the dumped objects, depth first.
  static void names(const Json& list, std::vector<std::string>& out) {
    for (const auto& o : list) {
      out.push_back(o.value("name", ""));
      if (o.contains("children")) names(o["children"], out);
    }
  }
  std::vector<std::string> dumpedNames() const {
    std::vector<std::string> out;
    // Works only after a run given --dump-state, since standard output is parsed as JSON.
    names(Json::parse(last_.out)["objects"], out);
    return out;
  }

  // Depth first, so a parent wins over a child of the same name. The pointer leads into the list
  // passed in, which must outlive it; nullptr means no such object.
  static const Json* findObject(const Json& list, const std::string& name) {
    for (const auto& o : list) {
      if (o.value("name", "") == name) return &o;
      if (o.contains("children"))
        if (const Json* found = findObject(o["children"], name)) return found;
    }
    return nullptr;
  }

  fs::path root_;
  test::GameRun last_;
  std::function<void(std::int64_t)> afterFrame;
};

TEST_F(ProgramOptionsTest, OnlyATestersRunShowsTheTuningPanelInALevel) {
  for (bool tuning : {false, true}) {
    SCOPED_TRACE(tuning);
    std::vector<std::string> args{"--scene", "HudDemo", "--frames", "3", "--dump-state"};
    if (tuning) args.push_back("--tuning");
    ASSERT_EQ(run(args), 0) << last_.err;
    const auto seen = dumpedNames();
    // With GameUI present, a missing TuningPanel can't be put down to a level that never came up.
    ASSERT_NE(std::find(seen.begin(), seen.end(), "GameUI"), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "TuningPanel") != seen.end(), tuning);
    EXPECT_FALSE(GameLevel::PanelWanted) << "the switch lasts for its own run";
  }
}

TEST_F(ProgramOptionsTest, APseudoLanguageRunShowsEveryLabelWidenedAndEnglishPictures) {
  // A player who plays in Tamil.
  {
    fs::create_directories(root_ / "data");
    // The inner block destroys this Prefs before the run opens the same file.
    Prefs player(root_ / "data/prefs.json");
    player.setInt("language", 1);
    ASSERT_TRUE(player.save());
  }
  ASSERT_EQ(run({"--scene", "EndScreenDemo", "--frames", "200", "--language", "pseudo", "--dump-state"}), 0)
      << last_.err;
  const std::string dumped = last_.out;
  EXPECT_NE(dumped.find("[Šçöŕé:~~ "), std::string::npos) << "the English score label, rewritten";
  const Json state = Json::parse(dumped);
  const Json* header = findObject(state["objects"], "Super!");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ((*header)["components"][0]["sprite"]["sprite"], "GameEnd/header-won-en-us");
  EXPECT_FALSE(LocalizedSprite::EnglishOnly) << "the next run shows the player's language again";
  // The player's own choice is left as it was saved.
  Prefs saved(root_ / "data/prefs.json");
  EXPECT_EQ(saved.getInt("language"), 1);
}

TEST_F(ProgramOptionsTest, SettingsChangedAreWrittenTheMomentTheGameLosesTheFocus) {
  std::string onDisk;
  afterFrame = [&](std::int64_t frame) {
    if (frame != 5) return;
    // Changed after this frame's own save, as a settings control changes them in the next one.
    Prefs::active()->setFloat("volume", 0.25f);
    Engine::current().application().report(Application::Change::FocusLost);
    Engine::current().application().report(Application::Change::EnteredBackground);
    // Read in the middle of the run, at frame 5 of 8, so a save made on exit can't satisfy the
    // test.
    onDisk = test::readFile(root_ / "data/prefs.json");
    Engine::current().application().report(Application::Change::EnteredForeground);
    Engine::current().application().report(Application::Change::FocusGained);
  };
  ASSERT_EQ(run({"--scene", "HudDemo", "--frames", "8"}), 0) << last_.err;
  ASSERT_FALSE(onDisk.empty());
  EXPECT_NE(onDisk.find("0.25"), std::string::npos) << onDisk;
}

}  // namespace
}  // namespace bw
