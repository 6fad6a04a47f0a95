#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Files.h"
#include "app/Program.h"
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

ProgramSetup sized(const Shape& s) {
  ProgramSetup setup;
  setup.headlessWidth = s.width;
  setup.headlessHeight = s.height;
  return setup;
}

test::GameRun replay(const std::string& scene, const fs::path& recording, const Shape& shape) {
  const fs::path data = test::scratchFile("bw-replay-shape", std::string("data-") + shape.name);
  fs::remove_all(data);
  std::vector<std::string> args{"--headless", "--content", BW_CONTENT_DIR, "--scene", scene,
                                "--replay",   recording.string(), "--data-dir", data.string()};
  return test::runGame(args, sized(shape));
}

class ReplayShape : public ::testing::TestWithParam<Shape> {};

// The hero demo's recording carries the state's checksums: every one is met whatever the shape of
// the screen it is played on.
TEST_P(ReplayShape, TheCheckedRecordingOfTheHeroDemoReplays) {
  const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right.rec";
  test::GameRun run = replay("HeroDemo", rec, GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReplayShape, ::testing::ValuesIn(kShapes), shapeName);

}  // namespace
}  // namespace bw
