// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/GameRun.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The first level's end screen, reached by losing or by winning, and one of its buttons pressed by
// a finger on the screen as a player presses it: the bot's, which lets go of the play and taps the
// button's middle once it has grown in. What the press leads to is watched frame by frame.
struct ButtonCase {
  const char* name;
  bool win;
  const char* button;      // under the end screen's "Wrapper/Buttons"
  const char* sceneAfter;  // the scene the press leads to
};

struct Watched {
  std::int64_t endAt = -1;       // the end screen shows
  std::int64_t pressedAt = -1;   // the buttons dim: a press to load a level was taken
  std::int64_t loadingAt = -1;   // the level's loading screen shows
  std::int64_t replacedAt = -1;  // another scene, or the level afresh with a new hero
  std::string sceneAfter;
  bool heroAfter = false, gameOverAfter = true;
  test::GameRun run;
  json dump;
};

Watched play(const ButtonCase& c) {
  Watched w;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data =
      fs::temp_directory_path() / ("bw-level11-buttons-" + std::string(c.name) + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  // Lost: the hero takes a fatal hit early on, as a fly gives it. Won: the bot plays to the end.
  constexpr std::int64_t kFatalHit = 240;
  const std::int64_t frames = c.win ? 9600 : 1200;
  std::uint64_t firstHero = 0;
  ProgramSetup setup;
  setup.makeBot = [&c] { return std::make_unique<Bot>(1, c.button); };
  setup.afterFrame = [&](std::int64_t frame) {
    Engine& e = Engine::current();
    SceneObject* hero = e.findWithTag("Player");
    if (frame == 1 && hero) firstHero = Ref<SceneObject>(hero).key();
    if (!c.win && frame == kFatalHit && hero)
      if (auto* player = hero->getComponent<ArchetypePlayer>()) {
        player->Killed = true;
        player->BeginPlayerHit(true, "Fly 1");
      }
    if (SceneObject* hud = e.find("GameUI")) {
      if (SceneObject* end = hud->findChild("GameEndUI"); w.endAt < 0 && end && end->isActiveInTree()) w.endAt = frame;
      if (SceneObject* buttons = hud->findChild("GameEndUI/Wrapper/Buttons"); w.pressedAt < 0 && buttons)
        if (auto* group = buttons->getComponent<CanvasGroup>(); group && !group->interactable) w.pressedAt = frame;
    }
    if (w.loadingAt < 0)
      if (SceneObject* loader = e.find("Main Camera"))
        if (SceneObject* screen = loader->findChild("Loading Screen/Loader"))
          if (auto* image = screen->getComponent<Image>(); image && image->enabled) w.loadingAt = frame;
    const bool anotherScene = e.scenes().currentName() != "Level1.1";
    const bool freshHero = hero && Ref<SceneObject>(hero).key() != firstHero;
    if (w.replacedAt < 0 && firstHero != 0 && (anotherScene || freshHero)) w.replacedAt = frame;
    w.sceneAfter = e.scenes().currentName();
    w.heroAfter = hero != nullptr;
    w.gameOverAfter = GameConfig::GameOver;
  };
  w.run = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene", "Level1.1",
                         "--bot", "--seed", "1", "--frames", std::to_string(frames), "--dump-state"},
                        setup);
  w.dump = json::parse(w.run.out, nullptr, false);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return w;
}

class Level11EndScreen : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Level11EndScreen, ThePressedButtonLeadsOnFromInsideTheLevel) {
  const ButtonCase& c = GetParam();
  const Watched w = play(c);
  ASSERT_EQ(w.run.exitCode, 0) << w.run.err;
  EXPECT_EQ(w.run.warnings, std::vector<std::string>{});
  EXPECT_EQ(w.run.errors, std::vector<std::string>{});
  ASSERT_GT(w.endAt, 0) << "the end screen came";
  // The bot gives the buttons 200 frames to grow in before it taps.
  ASSERT_GT(w.replacedAt, w.endAt + 200) << "the press led somewhere";
  EXPECT_LT(w.replacedAt, w.endAt + 600) << "within seconds";
  EXPECT_EQ(w.sceneAfter, c.sceneAfter);
  ASSERT_TRUE(w.dump.is_object());
  int starts = 0;
  for (const json& e : w.dump["analytics"]) starts += e["event"] == "levelStart" ? 1 : 0;
  if (std::string(c.sceneAfter) == "Level1.1") {
    // Through the level's loader, behind its loading screen, into a level that plays again.
    ASSERT_GT(w.pressedAt, w.endAt);
    EXPECT_GE(w.loadingAt, w.pressedAt);
    EXPECT_LT(w.loadingAt, w.replacedAt);
    EXPECT_TRUE(w.heroAfter);
    EXPECT_FALSE(w.gameOverAfter);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(w.dump["GameConfig"]["CurrentScene"], "Level1.1");
    EXPECT_EQ(w.dump["GameConfig"]["LevelPlayCount"], 1);
  } else {
    EXPECT_FALSE(w.heroAfter);
    EXPECT_EQ(starts, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Level11EndScreen,
                         ::testing::Values(ButtonCase{"LostRetry", false, "Retry", "Level1.1"},
                                           ButtonCase{"LostMenu", false, "Menu", "Menu"},
                                           ButtonCase{"WonRetry", true, "Retry", "Level1.1"},
                                           ButtonCase{"WonMenu", true, "Menu", "Menu"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw
