#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "frontend/EndingUI.h"
#include "platform/input/InputSource.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiLayout.h"
#include "support/GameRun.h"
#include "support/TapFinger.h"

// The whole game from a first launch: the language chooser, the menu, each chapter's levels with
// their stories, each level won, the ending's pages and its credits, all from one recording.
//
// The recording is made by the disabled test at the end of this file (see the README): a finger
// that taps the real buttons where the scene has put them, and the bot in each level.

namespace bw {
namespace {

namespace fs = std::filesystem;

const char* const kLevels[] = {"Level1.1", "Level1.2", "Level2.1", "Level2.2", "Level3.1", "Level3.2"};
// The language the player picks at the first launch (the game's third); not the first one, so that
// keeping it shows.
constexpr const char* kLanguageButton = "LanguageChooser/Board/Hindi";
constexpr int kLanguage = 2;
// Frames the credits are watched before the walk ends.
constexpr int kCreditsFrames = 120;

fs::path fixture() { return fs::path(BW_SOURCE_DIR) / "tests" / "fixtures" / "walk" / "whole-game.rec"; }

bool shown(SceneObject* o) { return o && o->isActiveInTree(); }

int levelsWon() {
  int won = 0;
  for (const auto& e : Analytics::sent()) {
    if (e.name != "levelEnd") continue;
    const auto it = e.values.find("finishedLevel");
    if (it != e.values.end() && std::get<bool>(it->second)) ++won;
  }
  return won;
}

// The player's finger for the walk: it taps the next button on the way (each a real tap: down on
// the button, held, lifted), and leaves each level's play to the bot, which taps next at its end.
class WalkFinger : public InputSource {
 public:
  FrameInput sample(std::int64_t frame) override {
    Engine& engine = Engine::current();
    if (FrameInput held; finger_.held(held)) return held;
    if (finger_.settling()) return {};
    const int won = levelsWon();
    const std::string chapter = "ChaptersLevels/Chapters/Select/Chapter " + std::to_string(won / 2 + 1);
    const std::string level = "ChaptersLevels/Levels/Select/Level " + std::to_string(won % 2 + 1);
    for (const std::string& path :
         {std::string(kLanguageButton), std::string("GameUI/Interstitials/NextButton"),
          std::string("GameUI/Interstitials/PlayButton"), std::string("Interstitials/NextButton"),
          std::string("Interstitials/PlayButton"), std::string("EndingUI/Interstitials/NextButton"),
          std::string("EndingUI/Interstitials/PlayButton"), level, chapter, std::string("MainMenu/Play")}) {
      SceneObject* o = test::findPath(engine, path);
      if (test::pressable(o)) return finger_.tap(*o);
    }
    // A level lost is played again.
    const bool endShown = shown(test::findPath(engine, "GameUI/GameEndUI"));
    if (endShown && !GameConfig::GameWon) {
      SceneObject* retry = test::findPath(engine, "GameUI/GameEndUI/Wrapper/Buttons/Retry");
      if (test::pressable(retry)) return finger_.tap(*retry);
    }
    // Each level is the bot's afresh, as if it had been started by name; at its end screen it
    // taps the button that goes on.
    const std::string scene = engine.scenes().currentName();
    if (scene != botScene_) {
      botScene_ = scene;
      // The last level's end screen leads on to the ending by its menu button.
      bot_ = std::make_unique<Bot>(1, scene == std::end(kLevels)[-1] ? "Menu" : "Next");
    }
    // No button on the way: a level being played, or its end screen, is the bot's.
    if (engine.findWithTag("Player") || endShown) return bot_->sample(frame);
    return {};
  }

 private:
  std::unique_ptr<Bot> bot_;
  std::string botScene_;
  test::TapFinger finger_;
};

// What a run of the whole game saw on the way.
struct Seen {
  test::GameRun run;
  std::vector<std::string> scenes;  // each scene the game was in, in order
  std::vector<std::string> won;     // the levels won, in order
  std::vector<std::string> lost;
  bool creditsShown = false;
  int language = -1;
};

void watch(Seen& seen, int& creditsFrames, bool quitAfterCredits) {
  Engine& engine = Engine::current();
  const std::string scene = engine.scenes().currentName();
  if (seen.scenes.empty() || seen.scenes.back() != scene) seen.scenes.push_back(scene);
  if (shown(test::findPath(engine, "EndingUI/Credits/Buttons/Menu"))) {
    seen.creditsShown = true;
    if (quitAfterCredits && ++creditsFrames == kCreditsFrames) engine.application().quit();
  }
  seen.language = GameConfig::CurrentLanguage;
}

Seen run(const std::vector<std::string>& extra, ProgramSetup setup, bool quitAfterCredits) {
  Seen seen;
  GameConfig::RestoreStartValuesForTesting();
  const fs::path data = fs::temp_directory_path() / ("bw-walk-" + std::to_string(::getpid()));
  fs::remove_all(data);
  int creditsFrames = 0;
  setup.afterFrame = [&seen, &creditsFrames, quitAfterCredits](std::int64_t) {
    watch(seen, creditsFrames, quitAfterCredits);
  };
  std::vector<std::string> args{"--headless", "--content", BW_CONTENT_DIR, "--data-dir", data.string(), "--seed", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  seen.run = test::runGame(args, setup);
  for (const auto& e : Analytics::sent()) {
    if (e.name != "levelEnd") continue;
    const auto level = e.values.find("level");
    const auto finished = e.values.find("finishedLevel");
    if (level == e.values.end() || finished == e.values.end()) continue;
    (std::get<bool>(finished->second) ? seen.won : seen.lost).push_back(std::get<std::string>(level->second));
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  GameConfig::RestoreStartValuesForTesting();
  return seen;
}

TEST(WholeGameWalk, OneRecordingWalksFromTheFirstLaunchThroughEveryLevelToTheCredits) {
  ASSERT_TRUE(fs::exists(fixture())) << fixture();
  const Seen seen = run({"--replay", fixture().string(), "--dump-state"}, {}, false);
  // Every checksum of the recording was met.
  ASSERT_EQ(seen.run.exitCode, 0) << seen.run.err;
  EXPECT_TRUE(seen.run.errors.empty()) << seen.run.err;
  EXPECT_EQ(seen.won, std::vector<std::string>(std::begin(kLevels), std::end(kLevels)));
  // A level lost on the way was played again until won.
  for (const auto& level : seen.lost)
    EXPECT_NE(std::find(seen.won.begin(), seen.won.end(), level), seen.won.end()) << level;
  ASSERT_FALSE(seen.scenes.empty());
  EXPECT_EQ(seen.scenes.back(), EndingUI::kScene);
  EXPECT_NE(std::find(seen.scenes.begin(), seen.scenes.end(), "Menu"), seen.scenes.end());
  EXPECT_TRUE(seen.creditsShown);
  // The language picked at the first launch is the one played in to the end.
  EXPECT_EQ(seen.language, kLanguage);
  EXPECT_NE(seen.run.out.find("\"Ending\""), std::string::npos) << "the dump is of the ending";
}

// Makes the recording the test above replays. Run it after a deliberate change to the game's play
// or its menus, as the README says.
TEST(WholeGameWalk, DISABLED_RecordTheWalk) {
  ProgramSetup setup;
  setup.makeBot = [] { return std::make_unique<WalkFinger>(); };
  const fs::path out = fixture().string() + ".new";
  const Seen seen = run({"--bot", "--record", out.string(), "--frames", "200000"}, setup, true);
  ASSERT_EQ(seen.run.exitCode, 0) << seen.run.err;
  std::string scenes;
  for (const auto& s : seen.scenes) scenes += s + " ";
  ASSERT_EQ(seen.won, std::vector<std::string>(std::begin(kLevels), std::end(kLevels))) << scenes;
  ASSERT_TRUE(seen.creditsShown) << scenes;
  // The header first, then what the recording is, then the frames and their checks.
  std::ifstream in(out);
  std::ofstream rec(fixture(), std::ios::trunc);
  std::string line;
  std::getline(in, line);
  rec << line << "\n"
      << "# The whole game from a first launch (language chooser, menu, stories, each level won by the bot,\n"
      << "# the ending and its credits); the README says how to record it again after a deliberate change.\n"
      << in.rdbuf();
  in.close();
  fs::remove(out);
  ASSERT_TRUE(rec.good());
}

}  // namespace
}  // namespace bw
