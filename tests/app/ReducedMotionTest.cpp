#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/bot/Bot.h"
#include "platform/io/Comfort.h"
#include "support/GameRun.h"
#include "support/Json.h"
#include "support/ServiceReset.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// The bot's first level played for `frames` frames (or to its end) in a fresh data folder, with or without reduced
// motion saved.
Json playFirstLevel(bool reduced, int frames) {
  // Each run starts as a fresh program would: the score and counts of an earlier run are not carried.
  test::resetServices();
  static int counter = 0;
  const fs::path data =
      fs::temp_directory_path() / ("bw-comfort-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(data);
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"version": 1, "entries": {"language": {"int": 0}, ")"
                                     << Comfort::kReducedMotionKey << R"(": {"int": )" << (reduced ? 1 : 0) << "}}}";
  ProgramSetup setup;
  setup.makeBot = [] { return std::make_unique<Bot>(1); };
  const test::GameRun run =
      test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--scene", "Level1.1", "--bot", "--seed", "1",
                     "--frames", std::to_string(frames), "--data-dir", data.string(), "--dump-state"},
                    setup);
  fs::remove_all(data);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(Comfort::reducedMotion()) << "the run puts the setting back when it ends";
  return Json::parse(run.out);
}

void flatten(const Json& objects, const std::string& prefix, std::map<std::string, Json>& out) {
  for (const auto& o : objects) {
    const std::string path = prefix + o["name"].string();
    out[path] = o.without("children");
    if (o.contains("children")) flatten(o["children"], path + "/", out);
  }
}

// What reduced motion may change: where the spell banner is on its calmer way in and out, and
// where a burst of spell particles starts. Everything else, the game's whole state, is the same.
bool visualOnly(const std::string& path) {
  return path.rfind("GameUI/SpellActivated", 0) == 0 || path.rfind("SpellParticles", 0) == 0;
}

// Compared in the middle of the level, while the spell banner's punch swings, and at its end.
TEST(Comfort, ReducedMotionPlaysTheSameGame) {
  int moved = 0;
  for (int frames : {3000, 20000}) {
    Json full = playFirstLevel(false, frames);
    Json reduced = playFirstLevel(true, frames);
    if (frames == 20000) {
      EXPECT_TRUE(full["GameConfig"]["GameOver"].boolean()) << "the level is played to its end";
    }
    for (const char* part : {"GameConfig", "analytics", "sounds", "time", "timeScale", "input", "warnings"})
      EXPECT_EQ(full[part], reduced[part]) << part << " after " << frames << " frames";
    std::map<std::string, Json> a, b;
    flatten(full["objects"], "", a);
    flatten(reduced["objects"], "", b);
    ASSERT_EQ(a.size(), b.size());
    for (auto& [path, object] : a) {
      ASSERT_TRUE(b.count(path)) << path;
      Json other = b[path];
      if (visualOnly(path)) {
        moved += object["position"] != other["position"];
        object = object.without("position");
        other = other.without("position");
      }
      EXPECT_EQ(object, other) << path << " after " << frames << " frames";
    }
  }
  EXPECT_GT(moved, 0) << "reduced motion toned nothing down in this game";
}

}  // namespace
}  // namespace bw
