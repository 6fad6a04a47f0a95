#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Program.h"
#include "core/GameConfig.h"
#include "platform/input/InputRecording.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

struct Shape {
  const char* name;
  int width, height;
};

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }

// Screens of other shapes than the 9:16 the recordings were made on: a pixel taller, wide, small
// and large.
const Shape kShapes[] = {
    {"OnePixelTaller", 540, 961},
    {"Landscape", 800, 600},
    {"Small", 270, 480},
    {"Reference", 1080, 1920},
};

// The level's HUD is laid out inside the letterboxed view, so a landscape window replays too.
const Shape kLevelShapes[] = {
    {"OnePixelTaller", 540, 961},
    {"Landscape", 800, 600},
    {"TallPhone", 1080, 2400},
    {"Small", 270, 480},
    {"Reference", 1080, 1920},
};

ProgramSetup sized(const Shape& s) {
  ProgramSetup setup;
  setup.headlessWidth = s.width;
  setup.headlessHeight = s.height;
  return setup;
}

test::GameRun replay(const std::string& scene, const fs::path& recording, const Shape& shape,
                     const fs::path& record = {}) {
  const fs::path data = test::scratchFile("bw-replay-shape", std::string("data-") + shape.name);
  fs::remove_all(data);
  std::vector<std::string> args{"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content",  BW_CONTENT_DIR, "--scene",
                                scene,        "--replay",  recording.string(),  "--data-dir", data.string()};
  if (!record.empty()) {
    args.push_back("--record");
    args.push_back(record.string());
  }
  // Each run starts from the game state a fresh start has.
  GameConfig::RestoreStartValuesForTesting();
  test::GameRun run = test::runGame(args, sized(shape));
  GameConfig::RestoreStartValuesForTesting();
  return run;
}

class ReplayShape : public ::testing::TestWithParam<Shape> {};
class LevelReplayShape : public ::testing::TestWithParam<Shape> {};

// The hero demo's recording carries the state's checksums: every one is met whatever the shape of
// the screen it is played on.
TEST_P(ReplayShape, TheCheckedRecordingOfTheHeroDemoReplays) {
  const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right.rec";
  test::GameRun run = replay("HeroDemo", rec, GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A run of the first level recorded with its checks in a window of the game's own shape meets them
// in every other shape.
TEST_P(LevelReplayShape, TheFirstLevelRecordedInAWindowReplaysOnEveryShape) {
  static const fs::path checked = [] {
    const fs::path out = test::scratchFile("bw-replay-shape", "level-checked.rec");
    const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level/level1-1-obstacles.rec";
    test::GameRun run = replay("Level1.1", rec, {"Window", 540, 960}, out);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
  }();
  std::string error;
  auto recording = InputRecording::read(checked, error);
  ASSERT_TRUE(recording) << error;
  ASSERT_GE(recording->checks.size(), 40u);
  test::GameRun run = replay("Level1.1", checked, GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReplayShape, ::testing::ValuesIn(kShapes), shapeName);
INSTANTIATE_TEST_SUITE_P(Shapes, LevelReplayShape, ::testing::ValuesIn(kLevelShapes), shapeName);

}  // namespace
}  // namespace bw
