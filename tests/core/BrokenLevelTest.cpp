// A level whose file is broken, asked for from the menu as the player does: the game stays in a
// menu that works and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Program.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LevelLoader.h"
#include "core/LoadLevelEvent.h"
#include "platform/loop/Engine.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Plays the game headless from the menu with a broken Level1.1 file and checks that the player is
// still in the menu, with a warning that names the level. The test hands each broken text to
// playBrokenLevel, whose frame callback asks for the level and later fills Seen. The defaults of
// Seen fail the checks, so a run that never reaches the last frame cannot pass.
struct Seen {
  std::string sceneAtEnd;
  bool loaderStillLoading = true;
  bool loaderFound = false;
};

test::GameRun playBrokenLevel(const std::string& levelText, Seen& seen) {
  const fs::path content = test::scratchFile("bw-broken-level", "content");
  test::writeFile(content / "scenes/Level1.1.json", levelText);
  const fs::path data = test::scratchFile("bw-broken-level", "data");
  fs::remove_all(data);
  GameConfig::RestoreStartValuesForTesting();
  ProgramSetup setup;
  // The request comes at frame 30 and the result is read at frame 240, leaving the load 210 frames
  // to fail and put its screen away.
  constexpr std::int64_t kAsk = 30, kLast = 240;
  setup.afterFrame = [&seen](std::int64_t frame) {
    Engine& e = Engine::current();
    if (frame == kAsk) {
      // Chapter 0 and level 0 select the scene Level1.1, the one whose file was just written.
      GameConfig::CurrentChapter = 0;
      GameConfig::CurrentLevel = 0;
      Events::instance().Raise(LoadLevelEvent("Level1.1"));
    }
    if (frame == kLast) {
      seen.sceneAtEnd = e.scenes().currentName();
      if (LevelLoader* loader = e.findComponent<LevelLoader>(true)) {
        seen.loaderFound = true;
        seen.loaderStillLoading = loader->loading();
      }
    }
  };
  // The first content folder is given only the broken level, so the menu itself has to come from
  // the second.
  auto run = test::runGame({"--headless", "--content", content.string(), "--content", BW_CONTENT_DIR, "--scene", "Menu",
                            "--frames", std::to_string(kLast), "--data-dir", data.string()},
                           setup);
  // These values are static and would otherwise carry over into later tests in the same process.
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

struct BrokenCase {
  const char* name;
  const char* text;
};

class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, StaysInTheMenuAndSaysWhy) {
  Seen seen;
  test::GameRun run = playBrokenLevel(GetParam().text, seen);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(seen.sceneAtEnd, "Menu");
  ASSERT_TRUE(seen.loaderFound);
  EXPECT_FALSE(seen.loaderStillLoading) << "the loading screen is put away";
  bool said = false;
  for (const auto& w : run.warnings)
    said =
        said || w.find("The level \"Level1.1\" cannot be played (its file scenes/Level1.1.json") != std::string::npos;
  EXPECT_TRUE(said) << ::testing::PrintToString(run.warnings);
}

std::string caseName(const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; }

// One text stops inside a string, one is no JSON at all, and one is valid JSON with an array at
// the top.
INSTANTIATE_TEST_SUITE_P(Files, BrokenLevel,
                         ::testing::Values(BrokenCase{"Truncated", "{\"objects\": [{\"name\": \"Lev"},
                                           BrokenCase{"NotJson", "\x89PNG garbage"},
                                           BrokenCase{"NotAnObject", "[1, 2, 3]"}),
                         caseName);

}  // namespace
}  // namespace bw
