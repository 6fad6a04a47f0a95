#include "platform/io/Comfort.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/bot/Bot.h"
#include "platform/loop/Tween.h"
#include "platform/math/Quaternion.h"
#include "platform/render/ParticleSystem.h"
#include "support/GameRun.h"
#include "support/Harness.h"
#include "support/ServiceReset.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr float kDt = 1.f / 64.f;

// The widest angle a punch of `degrees` about z reaches from rest over its second.
float widestSwing(bool reduced, float degrees) {
  test::Harness h;
  Comfort::setReducedMotion(reduced);
  SceneObject& o = h.make("header");
  Tween::punchRotation(o, {.amount = {0, 0, degrees}, .time = 1});
  float widest = 0;
  for (int i = 0; i < 64; ++i) {
    h.step(1, kDt);
    widest = std::max(widest, Quaternion::angle(o.transform().rotation(), Quaternion::identity()));
  }
  EXPECT_NEAR(Quaternion::angle(o.transform().rotation(), Quaternion::identity()), 0, 1e-3f) << "ends at rest";
  Comfort::reset();
  return widest;
}

TEST(Comfort, ReducedMotionSwingsAPunchAFifthAsFarAndItStillEndsAtRest) {
  const float full = widestSwing(false, 90);
  const float reduced = widestSwing(true, 90);
  EXPECT_GT(full, 45);
  EXPECT_NEAR(reduced, full * Comfort::kReducedMotionScale, 0.5f);
}

std::size_t burstOf(bool reduced, int count) {
  test::Harness h;
  Comfort::setReducedMotion(reduced);
  SceneObject& o = h.make("burst");
  o.setActive(false);
  ParticleSystem& p = o.addComponent<ParticleSystem>();
  p.burstCount = count;
  p.rateOverTime = 0;
  p.looping = false;
  p.startLifetime = 1;
  o.setActive(true);
  const std::size_t n = p.particleCount();
  Comfort::reset();
  return n;
}

TEST(Comfort, ReducedMotionThrowsAFifthOfABurstButNeverNone) {
  EXPECT_EQ(burstOf(false, 30), 30u);
  EXPECT_EQ(burstOf(true, 30), 6u);
  EXPECT_EQ(burstOf(true, 2), 1u);
}

// The bot's first level played for `frames` frames (or to its end) in a fresh data folder, with or without reduced
// motion saved.
json playFirstLevel(bool reduced, int frames) {
  // Each run starts as a fresh program would: the score and counts of an earlier run are not carried.
  test::resetServices();
  static int counter = 0;
  const fs::path data =
      fs::temp_directory_path() / ("bw-comfort-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(data);
  fs::create_directories(data);
  std::ofstream(data / "prefs.json")
      << json{{"version", 1},
              {"entries", {{"language", {{"int", 0}}}, {Comfort::kReducedMotionKey, {{"int", reduced ? 1 : 0}}}}}}
             .dump();
  ProgramSetup setup;
  setup.makeBot = [] { return std::make_unique<Bot>(1); };
  const test::GameRun run =
      test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--scene", "Level1.1", "--bot", "--seed", "1",
                     "--frames", std::to_string(frames), "--data-dir", data.string(), "--dump-state"},
                    setup);
  fs::remove_all(data);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(Comfort::reducedMotion()) << "the run puts the setting back when it ends";
  return json::parse(run.out);
}

void flatten(const json& objects, const std::string& prefix, std::map<std::string, json>& out) {
  for (const auto& o : objects) {
    const std::string path = prefix + o["name"].get<std::string>();
    json own = o;
    own.erase("children");
    out[path] = own;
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
    json full = playFirstLevel(false, frames);
    json reduced = playFirstLevel(true, frames);
    if (frames == 20000) {
      EXPECT_TRUE(full["GameConfig"]["GameOver"].get<bool>()) << "the level is played to its end";
    }
    for (const char* part : {"GameConfig", "analytics", "sounds", "time", "timeScale", "input", "warnings"})
      EXPECT_EQ(full[part], reduced[part]) << part << " after " << frames << " frames";
    std::map<std::string, json> a, b;
    flatten(full["objects"], "", a);
    flatten(reduced["objects"], "", b);
    ASSERT_EQ(a.size(), b.size());
    for (auto& [path, object] : a) {
      ASSERT_TRUE(b.count(path)) << path;
      json other = b[path];
      if (visualOnly(path)) {
        moved += object["position"] != other["position"];
        object.erase("position");
        other.erase("position");
      }
      EXPECT_EQ(object, other) << path << " after " << frames << " frames";
    }
  }
  EXPECT_GT(moved, 0) << "reduced motion toned nothing down in this game";
}

}  // namespace
}  // namespace bw
