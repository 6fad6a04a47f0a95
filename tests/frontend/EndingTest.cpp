#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "frontend/CreditsRoll.h"
#include "frontend/EndingUI.h"
#include "frontend/InterstitialUI.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameManager.h"
#include "hud/GameUI.h"
#include "platform/input/InputSource.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiLayout.h"
#include "support/GameRun.h"
#include "support/TapFinger.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// What a walk from the last level to the menu saw on the way.
struct Walk {
  int exitCode = -1;
  std::vector<std::string> warnings, errors;
  std::vector<std::string> scenes;          // each scene the game was in, in order
  std::vector<std::string> endingPictures;  // the closing pages, as the ending loaded them
  std::vector<std::string> picturesShown;   // the page in front as each next was pressed, and the last
  bool wonLevel = false;
  bool finalEndScreen = false;
  bool creditsRolling = false;
  std::string creditsShown;  // the credits' text the roll scrolls
  int storyChapter = -1;     // the chapter the ending leaves the game in
};

// The player's finger: in the level the bot plays (and taps `endButton` on the end screen), then
// in the ending it presses next until the last page, play, and the credits' menu button, each as a
// real tap (down on the button, then lifted over it).
class Finger : public InputSource {
 public:
  Finger(Walk& walk, std::uint32_t seed, std::string endButton, int language, bool useBot)
      : walk_(walk), bot_(seed, std::move(endButton)), language_(language), useBot_(useBot) {}

  FrameInput sample(std::int64_t frame) override {
    Engine& engine = Engine::current();
    const std::string scene = engine.scenes().currentName();
    if (walk_.scenes.empty() || walk_.scenes.back() != scene) walk_.scenes.push_back(scene);
    if (frame == 1) {
      // Arrived from the menu at the game's last level.
      GameConfig::CurrentChapter = EndingUI::kLastChapter;
      GameConfig::CurrentLevel = EndingUI::kLastLevel;
      GameConfig::CurrentLanguage = language_;
    }
    if (scene != EndingUI::kScene) {
      if (GameConfig::GameWon) walk_.wonLevel = true;
      return useBot_ ? bot_.sample(frame) : FrameInput{};
    }
    if (FrameInput held; finger_.held(held)) return held;
    auto* story = test::findPath(engine, "EndingUI/Interstitials");
    InterstitialUI* ui = story ? story->component<InterstitialUI>() : nullptr;
    if (ui && walk_.endingPictures.empty())
      for (const auto& p : ui->pictures()) walk_.endingPictures.push_back(p ? p->name() : "");
    if (ui) walk_.storyChapter = GameConfig::CurrentChapter;
    if (finger_.settling()) return {};
    for (const char* path :
         {"EndingUI/Interstitials/NextButton", "EndingUI/Interstitials/PlayButton", "EndingUI/Credits/Buttons/Menu"}) {
      SceneObject* o = test::findPath(engine, path);
      if (!test::pressable(o) || (ui && ui->animating())) continue;
      if (std::string(path).ends_with("Menu")) {
        SceneObject* roll = test::findPath(engine, "EndingUI/Credits/Board/Scroll View");
        walk_.creditsRolling = roll && roll->isActiveInTree() && roll->component<CreditsRoll>();
        ScrollView* scroll = roll ? roll->component<ScrollView>() : nullptr;
        if (scroll && scroll->content.get()) walk_.creditsShown = scroll->content->name();
      } else if (ui) {
        walk_.picturesShown.push_back(ui->pictures().at(std::size_t(ui->screenCount()))->name());
      }
      return finger_.tap(*o);
    }
    return {};
  }

 private:
  Walk& walk_;
  Bot bot_;
  int language_;
  bool useBot_;
  test::TapFinger finger_;
};

// Plays Level3.2 headless from its start: by the bot (tapping `endButton` at its end), or with
// `onFrame` deciding the level's end, then whatever the finger does in the ending.
Walk walk(const std::string& endButton, int language, std::int64_t frames, bool useBot = true,
          std::function<void(std::int64_t)> onFrame = {}) {
  Walk w;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data = fs::temp_directory_path() / ("bw-ending-" + std::to_string(::getpid()));
  fs::remove_all(data);
  ProgramSetup setup;
  setup.makeBot = [&w, endButton, language, useBot] {
    return std::make_unique<Finger>(w, 1, endButton, language, useBot);
  };
  setup.afterFrame = [&w, onFrame](std::int64_t frame) {
    if (onFrame) onFrame(frame);
    if (SceneObject* end = test::findPath(Engine::current(), "GameUI/GameEndUI"))
      if (SceneObject* final = end->findChild("Wrapper/Final"))
        w.finalEndScreen = w.finalEndScreen || final->isActiveInTree();
  };
  test::GameRun run = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene",
                                     "Level3.2", "--bot", "--frames", std::to_string(frames)},
                                    setup);
  w.exitCode = run.exitCode;
  w.warnings = run.warnings;
  w.errors = run.errors;
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return w;
}

class EndingWalk : public ::testing::TestWithParam<int> {};

const char* const kAffixes[] = {"en-us", "in-ta", "in-hi"};

// The last level won by the bot; its end screen's menu button leads to the closing pages in the
// player's language, page by page, then to the credits rolling, and their menu button home.
TEST_P(EndingWalk, TheLastLevelWonLeadsThroughTheClosingPagesAndTheCreditsToTheMenu) {
  const int language = GetParam();
  const Walk w = walk("Menu", language, 13000);
  EXPECT_EQ(w.exitCode, 0);
  EXPECT_EQ(w.errors, std::vector<std::string>{});
  EXPECT_EQ(w.warnings, std::vector<std::string>{});
  EXPECT_TRUE(w.wonLevel);
  EXPECT_TRUE(w.finalEndScreen) << "the end screen knew it was the game's last level";
  EXPECT_EQ(w.scenes, (std::vector<std::string>{"Level3.2", "Ending", "Menu"}));

  const std::string affix = kAffixes[language];
  const std::vector<std::string> pages{"01-spell-breaks-" + affix, "02-sorry-" + affix, "03-home-" + affix};
  EXPECT_EQ(w.endingPictures, pages);
  EXPECT_EQ(w.picturesShown, pages) << "next on the first two pages, play on the last";
  EXPECT_TRUE(w.creditsRolling);
  const char* const credits[] = {"Content", "Content Tamil", "Content Hindi"};
  EXPECT_EQ(w.creditsShown, credits[language]);
  EXPECT_EQ(w.storyChapter, EndingUI::kLastChapter) << "no chapter after the last one";
}

INSTANTIATE_TEST_SUITE_P(Languages, EndingWalk, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& i) {
  return std::string(i.param == 0 ? "English" : i.param == 1 ? "Tamil" : "Hindi");
});

GameUI* hud() {
  SceneObject* o = Engine::current().find("GameUI");
  return o ? o->component<GameUI>() : nullptr;
}

constexpr std::int64_t kLevelEnds = 30;
constexpr std::int64_t kLeave = 300;

// "next" after the game's last level (bound by no button there, but by any other binding) has no
// chapter to open the story of: it leads to the ending, not to the last chapter's opening pages.
TEST(Ending, NextAfterTheLastLevelLeadsToTheEnding) {
  const Walk w = walk("", 0, kLeave + 60, false, [](std::int64_t frame) {
    if (frame == kLevelEnds) Events::instance().Raise(GameEndEvent(true, ""));
    if (frame == kLeave)
      if (GameUI* ui = hud()) ui->LoadLevel("next");
  });
  EXPECT_EQ(w.scenes, (std::vector<std::string>{"Level3.2", "Ending"}));
  ASSERT_FALSE(w.endingPictures.empty());
  EXPECT_EQ(w.endingPictures.front(), "01-spell-breaks-en-us");
  EXPECT_EQ(w.warnings, std::vector<std::string>{});
}

// The ending is earned: leaving the last level for the menu after losing it goes to the menu.
TEST(Ending, TheLastLevelLostLeadsStraightToTheMenu) {
  const Walk w = walk("", 0, kLeave + 60, false, [](std::int64_t frame) {
    Camera* camera = Camera::mainCamera();
    GameManager* manager = camera ? camera->object().component<GameManager>() : nullptr;
    ArchetypePlayer* hero = manager ? manager->playerArchetype() : nullptr;
    if (frame == kLevelEnds && hero) {
      hero->Killed = true;
      hero->BeginPlayerHit(true, "Boulder 1");
    }
    if (frame == kLeave)
      if (GameUI* ui = hud()) ui->LoadLevel(GameUI::kMenuScene);
  });
  EXPECT_FALSE(w.wonLevel);
  EXPECT_EQ(w.scenes, (std::vector<std::string>{"Level3.2", "Menu"}));
}

// The back key in the ending (on a closing page or on the credits) leads home, as the credits' menu
// button does.
TEST(Ending, TheBackKeyLeadsFromTheEndingToTheMenu) {
  struct BackAt : InputSource {
    std::vector<std::string>* scenes;
    FrameInput sample(std::int64_t frame) override {
      const std::string scene = Engine::current().scenes().currentName();
      if (scenes->empty() || scenes->back() != scene) scenes->push_back(scene);
      FrameInput in;
      in.back = frame == 90;
      return in;
    }
  };
  std::vector<std::string> scenes;
  const fs::path data = fs::temp_directory_path() / ("bw-ending-back-" + std::to_string(::getpid()));
  ProgramSetup setup;
  setup.makeBot = [&scenes] {
    auto source = std::make_unique<BackAt>();
    source->scenes = &scenes;
    return source;
  };
  test::GameRun run = test::runGame({"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--scene",
                                     "Ending", "--bot", "--frames", "120"},
                                    setup);
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Ending", "Menu"}));
  EXPECT_EQ(run.warnings, std::vector<std::string>{});
}

}  // namespace
}  // namespace bw
