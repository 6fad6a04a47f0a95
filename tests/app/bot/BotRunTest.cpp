// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "platform/input/InputRecording.h"
#include "platform/loop/Engine.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// The bot playing the game's own scenes headless, as `bubblewake --bot` does.
class BotRun : public ::testing::Test {
 protected:
  BotRun() {
    root_ = fs::temp_directory_path() / ("bw-bot-run-" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  ~BotRun() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
    GameConfig::RestoreStartValuesForTesting();
  }

  // Runs `bubblewake --headless --content <the game's> args...`, the bot playing from `seed`.
  int run(std::vector<std::string> args, std::uint32_t seed = 1) {
    args.insert(args.begin(), {"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content", BW_CONTENT_DIR,
                               "--data-dir", (root_ / "data").string()});
    GameConfig::RestoreStartValuesForTesting();
    ProgramSetup setup;
    setup.makeBot = [this, seed] { return std::make_unique<Bot>(seed, endButton_); };
    setup.afterFrame = afterFrame;
    last_ = test::runGame(args, setup);
    return last_.exitCode;
  }

  // The state dump without the run's own description (which names the recording or the replay).
  std::string playedState() const {
    const Json d = Json::parse(last_.out);
    EXPECT_TRUE(d.isObject()) << "the state dump is JSON";
    return d.without("run").text();
  }

  fs::path root_;
  test::GameRun last_;
  std::string endButton_;
  std::function<void(std::int64_t)> afterFrame;
};

TEST_F(BotRun, ARecordedBotRunReplaysToTheSameState) {
  const fs::path rec = root_ / "bot.rec";
  ASSERT_EQ(run({"--scene", "HeroDemo", "--bot", "--frames", "1500", "--seed", "5", "--record", rec.string(),
                 "--dump-state"}),
            0)
      << last_.err;
  const std::string played = playedState();
  std::string error;
  const auto recording = InputRecording::read(rec, error);
  ASSERT_TRUE(recording) << error;
  ASSERT_EQ(recording->frames.size(), 1500u);
  int lifted = 0;
  for (const auto& f : recording->frames) lifted += f.input.touches.empty() ? 1 : 0;
  EXPECT_GT(lifted, 0) << "slow motion was tried";
  EXPECT_LT(lifted, 60) << "briefly";

  // Every state check of the recording matches on the way (else the exit code is 3).
  ASSERT_EQ(run({"--scene", "HeroDemo", "--replay", rec.string(), "--dump-state"}), 0) << last_.err;
  EXPECT_EQ(playedState(), played);
}

TEST_F(BotRun, TheSameSeedPlaysTheSameTouchesAndAnotherSeedOthers) {
  auto touches = [&](std::uint32_t seed) {
    const fs::path rec = root_ / ("seed-" + std::to_string(seed) + ".rec");
    EXPECT_EQ(run({"--scene", "Level1.1", "--bot", "--frames", "1500", "--seed", std::to_string(seed), "--record",
                   rec.string()},
                  seed),
              0)
        << last_.err;
    std::string error;
    const auto recording = InputRecording::read(rec, error);
    EXPECT_TRUE(recording) << error;
    return recording ? recording->frames : std::vector<InputRecording::Frame>{};
  };
  const auto first = touches(3);
  ASSERT_EQ(first.size(), 1500u);
  EXPECT_EQ(touches(3), first);
  EXPECT_NE(touches(4), first);
}

// Judged from outside as well as by the game: on three seeds the hero never comes within reach of
// a fly for a whole level's length, and stands under every villager long enough to free it, unless
// its bubbles freed it sooner.
constexpr int kFreedAfter = 30;

TEST_F(BotRun, OnTheFirstLevelTheHeroKeepsClearOfFliesAndStandsUnderEveryVillager) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    float closest = 1e9f;
    std::map<std::uint64_t, int> underVillager;  // frames the hero spent under each villager seen
    afterFrame = [&](std::int64_t) {
      Engine& e = Engine::current();
      SceneObject* hero = e.findWithTag("Player");
      if (!hero || !hero->isActiveInTree()) return;
      const Vector3 h = hero->transform().position();
      for (SceneObject* fly : e.findAllWithTag("Fly")) {
        const auto* c = fly->component<SphereCollider>();
        const Vector3 f = fly->transform().position();
        closest = std::min(closest, std::hypot(f.x - h.x, f.y - h.y) - (c ? c->radius() : 0.5f));
      }
      for (SceneObject* v : e.findAllWithTag("Villager")) {
        const Vector3 p = v->transform().position();
        if (p.y > 9.6f) continue;
        int& frames = underVillager[Ref<SceneObject>(v).key()];
        auto* villager = v->component<ArchetypeMove>();
        // Freed by the bubbles themselves, sooner than the half second.
        if (villager && villager->IsDestroyed) frames = std::max(frames, kFreedAfter);
        if (!(p.y > h.y && std::fabs(p.x - h.x) < 0.5f)) continue;
        // Half a second in the line of fire frees it, as its bubbles would.
        if (++frames == kFreedAfter && villager) villager->IsDestroyed = true;
      }
    };
    ASSERT_EQ(run({"--scene", "Level1.1", "--bot", "--frames", "5400", "--seed", std::to_string(seed)}, seed), 0)
        << last_.err;
    int aimedAt = 0;
    for (const auto& [name, frames] : underVillager) aimedAt += frames >= kFreedAfter ? 1 : 0;
    // The hero's own reach: half a unit, as the bot takes it to be without an outline of its own.
    EXPECT_GT(closest, 0.5f) << "seed " << seed;
    EXPECT_GE(underVillager.size(), 9u) << "the level's villagers all came into view";
    EXPECT_EQ(aimedAt, int(underVillager.size())) << "seed " << seed << ": villagers the hero stood under";
  }
}

// The level is won on a fixed frame, as the boss's fall would win it. The bot stays at the end
// screen unless it is asked to tap one of its buttons; "Retry" asks for the level again, and the
// end screen's buttons lock while it goes.
TEST_F(BotRun, AtTheEndScreenTheBotTapsOnlyTheButtonItIsAskedTo) {
  constexpr std::int64_t kWon = 200, kLast = 700;
  bool locked = false;
  afterFrame = [&locked](std::int64_t frame) {
    if (frame == kWon) {
      GameConfig::GameOver = true;
      Events::instance().Raise(GameEndEvent(true, ""));
    }
    // A tapped retry locks the buttons until the level starts again.
    SceneObject* hud = Engine::current().find("GameUI");
    SceneObject* buttons = hud ? hud->findChild("GameEndUI/Wrapper/Buttons") : nullptr;
    CanvasGroup* group = buttons ? buttons->component<CanvasGroup>() : nullptr;
    locked = locked || (group != nullptr && !group->interactable);
  };
  const std::vector<std::string> args{"--scene",     "Level1.1", "--bot", "--frames", std::to_string(kLast),
                                      "--dump-state"};
  ASSERT_EQ(run(args), 0) << last_.err;
  const Json stayed = Json::parse(last_.out);
  EXPECT_TRUE(stayed["GameConfig"]["GameWon"].boolean());
  EXPECT_EQ(stayed["input"]["touches"].size(), 0u) << "the finger is off the screen";
  EXPECT_FALSE(locked) << "no button was tapped";

  endButton_ = "Retry";
  locked = false;
  ASSERT_EQ(run(args), 0) << last_.err;
  EXPECT_TRUE(locked) << "Retry was tapped";
}

}  // namespace
}  // namespace bw
