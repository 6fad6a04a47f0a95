// Kept among the engine tests, as the program test is: it reads the program's raw JSON output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "frontend/InterstitialUI.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/input/InputSource.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "support/GameRun.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// A level's end screen, reached by losing or by winning, and one of its buttons pressed by a finger
// on the screen as a player presses it: the bot's, which lets go of the play and taps the button's
// middle once it has grown in. What the press leads to is watched frame by frame.
enum class Leads { Again, Menu, NextLevel, Story };

struct ButtonCase {
  const char* name;
  const char* level;
  bool win;
  const char* button;  // under the end screen's "Wrapper/Buttons"
  Leads leads;
  const char* sceneAfter;  // the scene the press leads to
};

struct Watched {
  std::int64_t endAt = -1;       // the end screen shows
  std::int64_t pressedAt = -1;   // the buttons dim: a press to load a level was taken
  std::int64_t loadingAt = -1;   // the level's loading screen shows
  std::int64_t replacedAt = -1;  // another scene, or the level afresh with a new hero
  std::int64_t storyAt = -1;     // the next chapter's story opens over the end screen
  std::string sceneAfter;
  bool heroAfter = false, gameOverAfter = true;
  int chapterAfter = -1, levelAfter = -1;
  test::GameRun run;
  Json dump;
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
      if (auto* player = hero->component<ArchetypePlayer>()) {
        player->Killed = true;
        player->BeginPlayerHit(true, "Fly 1");
      }
    if (SceneObject* hud = e.find("GameUI")) {
      if (SceneObject* end = hud->findChild("GameEndUI"); w.endAt < 0 && end && end->isActiveInTree()) w.endAt = frame;
      if (SceneObject* buttons = hud->findChild("GameEndUI/Wrapper/Buttons"); w.pressedAt < 0 && buttons)
        if (auto* group = buttons->component<CanvasGroup>(); group && !group->interactable) w.pressedAt = frame;
    }
    if (w.loadingAt < 0)
      if (SceneObject* loader = e.find("Main Camera"))
        if (SceneObject* screen = loader->findChild("Loading Screen/Loader"))
          if (auto* image = screen->component<Image>(); image && image->enabled) w.loadingAt = frame;
    for (InterstitialUI* story : e.findComponents<InterstitialUI>())
      if (w.storyAt < 0 && story->object().isActiveInTree()) w.storyAt = frame;
    const bool anotherScene = e.scenes().currentName() != c.level;
    const bool freshHero = hero && Ref<SceneObject>(hero).key() != firstHero;
    if (w.replacedAt < 0 && firstHero != 0 && (anotherScene || freshHero)) w.replacedAt = frame;
    w.sceneAfter = e.scenes().currentName();
    w.heroAfter = hero != nullptr;
    w.gameOverAfter = GameConfig::GameOver;
    w.chapterAfter = GameConfig::CurrentChapter;
    w.levelAfter = GameConfig::CurrentLevel;
  };
  w.run = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene", c.level,
                         "--bot", "--seed", "1", "--frames", std::to_string(frames), "--dump-state"},
                        setup);
  w.dump = Json::parse(w.run.out);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return w;
}

class EndScreenButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(EndScreenButtons, ThePressedButtonLeadsOnFromInsideTheLevel) {
  const ButtonCase& c = GetParam();
  const Watched w = play(c);
  ASSERT_EQ(w.run.exitCode, 0) << w.run.err;
  EXPECT_EQ(w.run.warnings, std::vector<std::string>{});
  EXPECT_EQ(w.run.errors, std::vector<std::string>{});
  ASSERT_GT(w.endAt, 0) << "the end screen came";
  EXPECT_EQ(w.sceneAfter, c.sceneAfter);
  ASSERT_TRUE(w.dump.isObject());
  int starts = 0;
  for (const Json& e : w.dump["analytics"]) starts += e["event"] == "levelStart" ? 1 : 0;
  if (c.leads == Leads::Story) {
    // The chapter's last level leads to the next chapter's story, whose play button goes on.
    ASSERT_GT(w.storyAt, w.endAt + 200) << "the story opened after the press";
    EXPECT_EQ(w.replacedAt, -1) << "the level stays behind the story";
    EXPECT_EQ(w.chapterAfter, 1);
    EXPECT_EQ(w.levelAfter, 0);
    EXPECT_EQ(starts, 1);
    return;
  }
  // The bot gives the buttons 200 frames to grow in before it taps.
  ASSERT_GT(w.replacedAt, w.endAt + 200) << "the press led somewhere";
  EXPECT_LT(w.replacedAt, w.endAt + 600) << "within seconds";
  if (c.leads == Leads::Menu) {
    EXPECT_FALSE(w.heroAfter);
    EXPECT_EQ(starts, 1);
    return;
  }
  // Through the level's loader, behind its loading screen, into a level that plays. The end
  // screen's own retry locks its buttons as it asks for the level.
  if (c.leads == Leads::Again) {
    ASSERT_GT(w.pressedAt, w.endAt);
    EXPECT_GE(w.loadingAt, w.pressedAt);
  }
  EXPECT_GT(w.loadingAt, w.endAt);
  EXPECT_LT(w.loadingAt, w.replacedAt);
  EXPECT_TRUE(w.heroAfter);
  EXPECT_FALSE(w.gameOverAfter);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(w.dump["GameConfig"]["CurrentScene"], c.sceneAfter);
  EXPECT_EQ(w.dump["GameConfig"]["LevelPlayCount"], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EndScreenButtons,
    ::testing::Values(ButtonCase{"Level1_1_LostRetry", "Level1.1", false, "Retry", Leads::Again, "Level1.1"},
                      ButtonCase{"Level1_1_LostMenu", "Level1.1", false, "Menu", Leads::Menu, "Menu"},
                      ButtonCase{"Level1_1_WonRetry", "Level1.1", true, "Retry", Leads::Again, "Level1.1"},
                      ButtonCase{"Level1_1_WonMenu", "Level1.1", true, "Menu", Leads::Menu, "Menu"},
                      ButtonCase{"Level1_1_WonNext", "Level1.1", true, "Next", Leads::NextLevel, "Level1.2"},
                      ButtonCase{"Level1_2_LostRetry", "Level1.2", false, "Retry", Leads::Again, "Level1.2"},
                      ButtonCase{"Level1_2_WonNext", "Level1.2", true, "Next", Leads::Story, "Level1.2"}),
    [](const auto& each) { return std::string(each.param.name); });

// A finger that plays low in the middle of the screen and, from given frames on, taps HUD buttons
// in the middle of their rectangles, one after the other, as a player does: off the play, then a
// press of a few frames on the button, released over it.
class Tapper : public InputSource {
 public:
  struct Tap {
    std::int64_t from;  // the frame the finger comes off the play for it
    std::string path;   // under the HUD
  };
  explicit Tapper(std::vector<Tap> taps) : taps_(std::move(taps)) {}

  FrameInput sample(std::int64_t frame) override {
    if (next_ < taps_.size() && frame >= taps_[next_].from) {
      const std::int64_t into = frame - taps_[next_].from;
      if (into < 2) return {};
      if (into < 5) {
        SceneObject* hud = Engine::current().find("GameUI");
        SceneObject* button = hud ? hud->findChild(taps_[next_].path) : nullptr;
        if (button == nullptr || !button->isActiveInTree()) return {};
        const auto corners = UiLayout::worldCorners(*button);
        return {{Vector2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2}}};
      }
      ++next_;
      return {};
    }
    return {{Vector2{float(screen()->width()) / 2, float(screen()->height()) * 0.15f}}};
  }

 private:
  std::vector<Tap> taps_;
  std::size_t next_ = 0;
};

struct PauseCase {
  const char* name;
  const char* button;  // on the pause menu's panel
  const char* sceneAfter;
  bool freshLevel;  // the level starts again
};

class PauseMenuButtons : public ::testing::TestWithParam<PauseCase> {};

// In the first level's play the finger taps the pause button, then a button of the pause menu once
// it has slid in.
TEST_P(PauseMenuButtons, ThePressedButtonLeadsOnFromInsideTheLevel) {
  const PauseCase& c = GetParam();
  constexpr std::int64_t kPause = 300, kChoose = 420, kLast = 700;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data =
      fs::temp_directory_path() / ("bw-pause-buttons-" + std::string(c.name) + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::uint64_t firstHero = 0;
  std::int64_t pausedAt = -1, replacedAt = -1;
  std::string sceneAfter;
  bool heroAfter = false;
  float timeScaleAfter = 0;
  ProgramSetup setup;
  setup.makeBot = [&c] {
    return std::make_unique<Tapper>(
        std::vector<Tapper::Tap>{{kPause, "PauseButton"}, {kChoose, std::string("PauseUI/Panel/") + c.button}});
  };
  setup.afterFrame = [&](std::int64_t frame) {
    Engine& e = Engine::current();
    SceneObject* hero = e.findWithTag("Player");
    if (frame == 1 && hero) firstHero = Ref<SceneObject>(hero).key();
    if (pausedAt < 0 && GameConfig::GamePaused && frame > kPause) pausedAt = frame;
    const bool fresh = hero && Ref<SceneObject>(hero).key() != firstHero;
    if (replacedAt < 0 && firstHero != 0 && (e.scenes().currentName() != "Level1.1" || fresh)) replacedAt = frame;
    sceneAfter = e.scenes().currentName();
    heroAfter = hero != nullptr;
    timeScaleAfter = e.time().timeScale();
  };
  const test::GameRun run = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(),
                                           "--scene", "Level1.1", "--bot", "--frames", std::to_string(kLast)},
                                          setup);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.warnings, std::vector<std::string>{});
  ASSERT_GT(pausedAt, kPause) << "the pause button opened the menu";
  EXPECT_LT(pausedAt, kPause + 10);
  ASSERT_GT(replacedAt, kChoose) << "the press led somewhere";
  EXPECT_LT(replacedAt, kChoose + 200);
  EXPECT_EQ(sceneAfter, c.sceneAfter);
  EXPECT_EQ(heroAfter, c.freshLevel);
  EXPECT_EQ(timeScaleAfter, 1) << "the clock runs in what comes next";
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseMenuButtons,
                         ::testing::Values(PauseCase{"Retry", "Retry", "Level1.1", true},
                                           PauseCase{"Menu", "Menu", "Menu", false}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace bw
