#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "frontend/MenuUI.h"
#include "platform/content/Content.h"
#include "platform/io/Analytics.h"
#include "platform/io/Comfort.h"
#include "platform/io/StatisticsUploader.h"
#include "platform/render/Application.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The game's menu with English chosen, on its settings screen, driven by taps as a player would.
class SettingsScreen {
 public:
  explicit SettingsScreen(bool reducedMotionSaved = false, bool open = true) : ui(1080, 1920) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    Application::reset();
    ui.h().prefs().setInt(GameConfig::kLanguageKey, 0);
    if (reducedMotionSaved) ui.h().prefs().setInt(Comfort::kReducedMotionKey, 1);
    Comfort::setReducedMotion(reducedMotionSaved);  // as the program sets it from the saved value
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    EXPECT_TRUE(ui.engine().scenes().load("Menu"));
    ui.h().step(2);
    ui.h().run(4);
    if (!open) return;
    tap("MainMenu/Settings");
    ui.h().run(2.5);
  }
  ~SettingsScreen() {
    Events::resetInstance();
    Application::reset();
    GameConfig::RestoreStartValuesForTesting();
  }
  SceneObject& at(const std::string& path) {
    SceneObject* root = ui.engine().find("MenuUI");
    SceneObject* o = root ? root->findChild(path) : nullptr;
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  void tap(const std::string& path) {
    const auto c = UiLayout::worldCorners(at(path));
    ui.tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
  bool on(const std::string& toggle) { return at(toggle).getComponent<Toggle>()->isOn(); }
  Prefs& prefs() { return ui.h().prefs(); }
  test::UiFixture ui;
};

TEST(MenuComfortSettings, StatisticsAreOffUntilThePlayerSaysYesAndTheAnswerIsSaved) {
  SettingsScreen s;
  EXPECT_FALSE(s.on("Settings/Board/Statistics/Toggle"));
  EXPECT_FALSE(s.prefs().hasKey(StatisticsUploader::kConsentKey)) << "no answer is stored before the player gives one";
  s.tap("Settings/Board/Statistics/Toggle");
  EXPECT_TRUE(s.on("Settings/Board/Statistics/Toggle"));
  EXPECT_EQ(s.prefs().getInt(StatisticsUploader::kConsentKey, -1), 1);
  s.tap("Settings/Board/Statistics/Toggle");
  EXPECT_EQ(s.prefs().getInt(StatisticsUploader::kConsentKey, -1), 0);
  // The game's own four settings are untouched by the new ones.
  EXPECT_EQ(s.prefs().getInt(GameConfig::kSoundKey, -1), 1);
  EXPECT_EQ(s.prefs().getInt(GameConfig::kMusicKey, -1), 1);
  EXPECT_EQ(s.prefs().getInt(GameConfig::kLanguageKey, -1), 0);
}

TEST(MenuComfortSettings, ReducedMotionTakesEffectAtOnceAndComesBackOnAsSaved) {
  {
    SettingsScreen s;
    EXPECT_FALSE(s.on("Settings/Board/Motion/Toggle"));
    s.tap("Settings/Board/Motion/Toggle");
    EXPECT_TRUE(Comfort::reducedMotion());
    EXPECT_EQ(s.prefs().getInt(Comfort::kReducedMotionKey, -1), 1);
  }
  SettingsScreen saved(true);
  EXPECT_TRUE(saved.on("Settings/Board/Motion/Toggle"));
  saved.tap("Settings/Board/Motion/Toggle");
  EXPECT_FALSE(Comfort::reducedMotion());
  EXPECT_EQ(saved.prefs().getInt(Comfort::kReducedMotionKey, -1), 0);
}

TEST(MenuComfortSettings, ThePreviewShowsTheNextRequestInPlaceOfTheBoardUntilTappedAgain) {
  SettingsScreen s;
  Analytics::send("levelStart", {{"level", "Level1.1"}, {"playCount", 1}});
  EXPECT_FALSE(s.at("Settings/StatisticsPreview").isActive());
  s.tap("Settings/Board/Statistics/Preview");
  ASSERT_TRUE(s.at("Settings/StatisticsPreview").isActive());
  EXPECT_FALSE(s.at("Settings/Board").isActive());
  const std::string shown = s.at("Settings/StatisticsPreview/Text").getComponent<Text>()->text;
  EXPECT_EQ(shown, StatisticsUploader::preview(MenuUI::kPreviewLines));
  EXPECT_NE(shown.find("\"resourceLogs\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("levelStart"), std::string::npos) << shown;
  EXPECT_EQ(Analytics::queueSize(), 1u) << "looking sends nothing";
  s.tap("Settings/StatisticsPreview");
  EXPECT_FALSE(s.at("Settings/StatisticsPreview").isActive());
  EXPECT_TRUE(s.at("Settings/Board").isActive());
}

// How far the settings panel's left edge goes past the window's left edge (its resting place) on
// its way in, in pixels.
float settingsOvershoot(bool reduced) {
  SettingsScreen s(reduced, false);
  s.tap("MainMenu/Settings");
  float most = 0;
  for (int i = 0; i < 150; ++i) {
    s.ui.h().step();
    most = std::max(most, UiLayout::worldCorners(s.at("Settings"))[0].x);
  }
  EXPECT_NEAR(UiLayout::worldCorners(s.at("Settings"))[0].x, 0, 1) << "comes to rest on the window";
  return most;
}

TEST(MenuComfortSettings, WithReducedMotionThePanelsGlideInWithoutSwingingPast) {
  EXPECT_GT(settingsOvershoot(false), 20);
  EXPECT_LE(settingsOvershoot(true), 0.5f);
}

}  // namespace
}  // namespace bw
