/*
 * Plays through the menu's settings screen by tapping it, and checks the consent switch for
 * statistics, the reduced motion switch and the page that previews the next statistics request.
 * SettingsScreen loads the whole Menu scene with prepared preferences, and can stop at the title
 * for tests that watch an entrance. Switches are checked in the interface and in the stored
 * preferences. Reduced motion is also measured, by following a panel or the logo frame by frame
 * and keeping the largest value seen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuDriver.h"
#include "frontend/MenuUI.h"
#include "platform/content/Content.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Comfort.h"
#include "platform/io/StatisticsUploader.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The game's menu with English chosen, on its settings screen, driven by taps as a player would.
class SettingsScreen : public test::MenuDriver {
 public:
  // The order matters: static state is reset and the preferences are written before the scene
  // loads, so the menu starts up with them. Reduced motion is set in both cases, so a value left
  // by an earlier screen does not carry over.
  explicit SettingsScreen(bool reducedMotionSaved = false, bool open = true) : MenuDriver(1080, 1920) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    ui.h().prefs().setInt(GameConfig::kLanguageKey, 0);
    if (reducedMotionSaved) ui.h().prefs().setInt(Comfort::kReducedMotionKey, 1);
    Comfort::setReducedMotion(reducedMotionSaved);  // as the program sets it from the saved value
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    EXPECT_TRUE(ui.engine().scenes().load("Menu"));
    ui.h().step(2);
    // Lets the title's entrance finish, so that the buttons have their full size and can be
    // tapped.
    ui.h().run(4);
    // Tests that measure how a panel or the title comes in need to begin here, before the settings
    // slide in.
    if (!open) return;
    tap("MainMenu/Settings");
    ui.h().run(2.5);
  }
  // Events and GameConfig are static and outlive the fixture, so they are put back for the next
  // test.
  ~SettingsScreen() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }
  bool on(const std::string& toggle) { return at(toggle).component<Toggle>()->isOn(); }
  Prefs& prefs() { return ui.h().prefs(); }
};

TEST(MenuComfortSettings, StatisticsAreOffUntilThePlayerSaysYesAndTheAnswerIsSaved) {
  SettingsScreen s;
  EXPECT_FALSE(s.on("Settings/Board/Statistics/Toggle"));
  EXPECT_FALSE(s.prefs().hasKey(StatisticsUploader::kConsentKey)) << "no answer is stored before the player gives one";
  s.tap("Settings/Board/Statistics/Toggle");
  EXPECT_TRUE(s.on("Settings/Board/Statistics/Toggle"));
  // The default of -1 tells a missing key apart from a stored 0. That matters here, because "no"
  // is saved as 0 and differs from not having answered.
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
    // The block destroys this screen before the next one is built, since both work on the same
    // static state.
    SettingsScreen s;
    EXPECT_FALSE(s.on("Settings/Board/Motion/Toggle"));
    s.tap("Settings/Board/Motion/Toggle");
    EXPECT_TRUE(Comfort::reducedMotion());
    EXPECT_EQ(s.prefs().getInt(Comfort::kReducedMotionKey, -1), 1);
  }
  SettingsScreen saved(true);
  // The switch has to start in the saved position; otherwise the tap below would turn the setting
  // on instead of off.
  EXPECT_TRUE(saved.on("Settings/Board/Motion/Toggle"));
  saved.tap("Settings/Board/Motion/Toggle");
  EXPECT_FALSE(Comfort::reducedMotion());
  EXPECT_EQ(saved.prefs().getInt(Comfort::kReducedMotionKey, -1), 0);
}

// The preview's labels that show, by how far down the page each starts.
std::map<float, SceneObject*> previewLabels(SettingsScreen& s) {
  // Positions run downwards as negative y, so the sign is flipped: a label at -300 gets the key
  // 300. The first entry is then the topmost label and the last entry the lowest.
  std::map<float, SceneObject*> shown;
  for (const auto& label : s.at("Settings/StatisticsPreview/Scroll/Lines").children())
    if (label->isActive()) shown[-label->rect()->anchoredPosition.y] = label.get();
  return shown;
}

TEST(MenuComfortSettings, ThePreviewShowsTheNextRequestInPlaceOfTheBoardUntilTappedAgain) {
  SettingsScreen s;
  // Queues one event, so that the request has something recognisable in it.
  Analytics::send("levelStart", {{"level", "Level1.1"}, {"playCount", 1}});
  EXPECT_FALSE(s.at("Settings/StatisticsPreview").isActive());
  s.tap("Settings/Board/Statistics/Preview");
  ASSERT_TRUE(s.at("Settings/StatisticsPreview").isActive());
  EXPECT_FALSE(s.at("Settings/Board").isActive());
  const auto labels = previewLabels(s);
  ASSERT_FALSE(labels.empty());
  ASSERT_EQ(labels.begin()->first, 0.f);
  const std::string shown = labels.begin()->second->component<Text>()->text;
  EXPECT_FALSE(shown.empty());
  // rfind with position 0 gives 0 only when the request begins with the label's text. The largest
  // int as the limit asks for the request without a cut.
  EXPECT_EQ(StatisticsUploader::preview(std::numeric_limits<int>::max()).rfind(shown, 0), 0u)
      << "the request from its start";
  EXPECT_NE(shown.find("\"resourceLogs\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("levelStart"), std::string::npos) << shown;
  EXPECT_EQ(Analytics::queueSize(), 1u) << "looking sends nothing";
  s.tap("Settings/StatisticsPreview");
  EXPECT_FALSE(s.at("Settings/StatisticsPreview").isActive());
  EXPECT_TRUE(s.at("Settings/Board").isActive());
}

TEST(MenuComfortSettings, ThePreviewScrollsThroughTheWholeNextBatchToItsLastLine) {
  SettingsScreen s;
  // More than one batch waits: the page shows the batch that would go, all of it, and no more.
  for (std::size_t i = 0; i < StatisticsUploader::kBatchSize + 7; ++i)
    Analytics::send("levelStart", {{"level", "Level" + std::to_string(i)}, {"playCount", int(i)}});
  s.tap("Settings/Board/Statistics/Preview");
  ASSERT_TRUE(s.at("Settings/StatisticsPreview").isActive());
  const std::string request = StatisticsUploader::preview(std::numeric_limits<int>::max());
  EXPECT_EQ(request.find("…"), std::string::npos) << "the whole request, uncut";
  // Numbering starts at 0, so kBatchSize - 1 is the last event inside and kBatchSize the first one
  // left out. The closing quote keeps a number from matching the start of a longer one, such as
  // Level1 in Level10.
  EXPECT_NE(request.find("\"Level" + std::to_string(StatisticsUploader::kBatchSize - 1) + "\""), std::string::npos);
  EXPECT_EQ(request.find("\"Level" + std::to_string(StatisticsUploader::kBatchSize) + "\""), std::string::npos);

  SceneObject& view = s.at("Settings/StatisticsPreview/Scroll");
  // Corner 0 is the lower left one and y grows upwards, so an object below the view has a smaller
  // value than the view's bottom.
  const auto bottomOf = [](SceneObject& o) { return UiLayout::worldCorners(o)[0].y; };
  const float viewBottom = bottomOf(view);
  // Every run of lines seen on the way down, by where it starts.
  std::map<float, std::string> seen;
  auto look = [&] {
    // Keyed by starting position, so a run seen in many frames is kept once, and the map puts the
    // runs in reading order whatever order they were seen in.
    for (const auto& [top, label] : previewLabels(s)) seen[top] = label->component<Text>()->text;
  };
  auto lastLabel = [&] { return previewLabels(s).rbegin()->second; };
  look();
  ASSERT_LT(bottomOf(*lastLabel()), viewBottom) << "the request's end starts out of sight below the view";
  EXPECT_LE(previewLabels(s).size(), MenuUI::kPreviewLabels);

  const auto c = UiLayout::worldCorners(view);
  const float x = (c[0].x + c[2].x) / 2;
  int drags = 0;
  // Two things must hold: the lowest label's text is the tail of the request, and its bottom edge
  // has come up to the view's bottom, give or take a pixel. The size test comes first because the
  // subtraction would wrap around for a text longer than the request.
  auto atEnd = [&] {
    SceneObject* last = lastLabel();
    const std::string& text = last->component<Text>()->text;
    return text.size() <= request.size() && request.compare(request.size() - text.size(), text.size(), text) == 0 &&
           bottomOf(*last) >= viewBottom - 1;
  };
  // The limit of 400 drags ends the loop even if the page stops moving, and the check after it
  // then fails.
  for (; drags < 400 && !atEnd(); ++drags) {
    std::vector<Vector2> path;
    // Nine points from 100 to 820 above the view's bottom, an upward drag of 720 pixels that
    // brings later lines into view.
    for (int step = 0; step <= 8; ++step) path.push_back({x, c[0].y + 100 + float(step) * 90});
    s.ui.stroke(path);
    // Looks after each frame, because the page may go on moving after the stroke and labels are
    // reused: no more than kPreviewLabels show at a time, so a run that is missed is gone.
    for (int i = 0; i < 4; ++i) {
      s.ui.h().step(1);
      look();
    }
    EXPECT_LE(previewLabels(s).size(), MenuUI::kPreviewLabels);
  }
  EXPECT_TRUE(atEnd()) << "after " << drags << " drags";
  EXPECT_GT(drags, 5);
  std::string all;
  // The labels do not hold the line break between one run and the next, so it is put back here. A
  // skipped, doubled or misplaced run would make the joined text differ from the request.
  for (const auto& [top, text] : seen) all += (all.empty() ? "" : "\n") + text;
  EXPECT_TRUE(all == request) << "every line of the request passed through the view, in order";

  // Clamped: the end stops at the view's bottom edge instead of running on past it.
  for (int i = 0; i < 3; ++i) s.ui.stroke({{x, c[0].y + 100}, {x, c[0].y + 500}, {x, c[0].y + 900}});
  s.ui.h().run(1);
  EXPECT_NEAR(bottomOf(*lastLabel()), viewBottom, 2);
  EXPECT_TRUE(s.at("Settings/StatisticsPreview").isActive()) << "dragging does not close the page";

  // Shown again, it starts at the top once more.
  s.tap("Settings/StatisticsPreview");
  s.tap("Settings/Board/Statistics/Preview");
  s.ui.h().step(1);
  // The reopened page must forget the scroll position, with its first label at 0 and its end out
  // of sight again.
  EXPECT_EQ(previewLabels(s).begin()->first, 0.f);
  EXPECT_LT(bottomOf(*lastLabel()), viewBottom);
}

// How far the settings panel's left edge goes past the window's left edge (its resting place) on
// its way in, in pixels.
float settingsOvershoot(bool reduced) {
  SettingsScreen s(reduced, false);
  s.tap("MainMenu/Settings");
  // The panel comes in from the left, so its edge is negative until it reaches the window.
  // Starting at 0 means that a panel which stops without swinging past gives 0.
  float most = 0;
  // 150 frames are 2.5 s at 60 a second, the same time the constructor allows for this panel to
  // settle.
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

// The widest the title's logo grows on its way in, and the size it comes to rest at.
std::pair<float, float> titleLogoGrowth(bool reduced) {
  SettingsScreen s(reduced, false);  // its entrance has played: play it again from the start
  SceneObject* mainMenu = s.ui.engine().find("MenuUI")->findChild("MainMenu");
  SceneObject& logo = s.at("MainMenu/Sign/Logo");
  // The logo is at full size after the first entrance. Setting it to zero keeps that old size out
  // of the maximum taken below.
  logo.transform().setLocalScale(Vector3::zero());
  mainMenu->component<MainMenu>()->Animate();
  float widest = 0;
  for (int i = 0; i < 400; ++i) {
    s.ui.h().step();
    // The logo sits under the sign here, and its local scale leaves out the sign's own growth.
    widest = std::max(widest, logo.transform().localScale().x);
  }
  return {widest, logo.transform().localScale().x};
}

TEST(MenuComfortSettings, WithReducedMotionTheTitleGrowsInWithoutSwellingPastItsSize) {
  const auto [fullWidest, fullRest] = titleLogoGrowth(false);
  const auto [calmWidest, calmRest] = titleLogoGrowth(true);
  // The full entrance has to swell by more than 5 percent; without that, the calm case would prove
  // nothing. The calm limit of 1.001 leaves room just for rounding.
  EXPECT_GT(fullWidest, 1.05f);
  EXPECT_LE(calmWidest, 1.001f);
  EXPECT_NEAR(fullRest, 1, 1e-3f);
  EXPECT_NEAR(calmRest, fullRest, 1e-3f) << "the same size at the end";
}

}  // namespace
}  // namespace bw
