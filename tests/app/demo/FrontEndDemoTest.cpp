/*
 * Plays the front end's showcase scene from the installed content and checks what a player sees
 * with and without a saved language. Showcase resets the global game state, lets the test seed the
 * preferences, loads the scene and steps into its first frame; the tests then tap objects by path
 * and let seconds of game time pass. GameConfig and Events outlive a single test, so both are
 * reset before and after.
 */
#include "app/demo/FrontEndDemo.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "frontend/CreditsRoll.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The showcase scene of the front end, from the game's own templates and art, driven through the
// screen as a player would.
class Showcase {
 public:
  template <class Saved>
  explicit Showcase(Saved saved) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    // The saved values must be in place before InitializePrefs, because the language stored here
    // is the one the scene starts with; an empty function stands for a player who has not chosen
    // yet.
    saved(ui.h().prefs());
    GameConfig::InitializePrefs();
    Content::install(ui.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
    EXPECT_TRUE(ui.engine().scenes().load("FrontEndDemo"));
    // The switch happens at the end of this frame; the scene's first frame is the next one.
    ui.h().step(2);
  }
  ~Showcase() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }

  // Finds inactive objects too, which the tests need in order to ask whether a panel is hidden. A
  // missing path throws, so the test stops there instead of using a null pointer.
  SceneObject& at(const std::string& path) {
    SceneObject* canvas = ui.engine().find("Canvas");
    SceneObject* o = canvas ? canvas->findChild(path) : nullptr;
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  void tap(const std::string& path) {
    const auto corners = UiLayout::worldCorners(at(path));
    // Corners 0 and 2 lie on a diagonal, so their mean is the middle: (100, 200) and (300, 260)
    // give a tap at (200, 230).
    ui.tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  }
  std::string logo() {
    const auto& sprite = at("MainMenu/Sign/Logo").component<Image>()->sprite;
    return sprite ? Engine::current().resources().pathOf(sprite.get()) : "none";
  }
  CanvasGroup& menu() { return *at("MainMenu").component<CanvasGroup>(); }

  test::UiFixture ui;
};

TEST(FrontEndDemo, ATapOnAnotherLanguageWinsOverTheDemosOwnChoiceAndTheCreditsRollLater) {
  Showcase s([](Prefs&) {});
  EXPECT_TRUE(s.at("LanguageChooser").isActive());
  EXPECT_EQ(s.menu().alpha, 0.f);
  EXPECT_EQ(s.logo(), "Title/title-en-us");

  s.tap("LanguageChooser/Board/Hindi");
  // The default of -1 keeps a language that was never saved from passing as the expected 2.
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kLanguageKey, -1), 2);
  EXPECT_FALSE(s.at("LanguageChooser").isActive());
  EXPECT_EQ(s.logo(), "Title/title-in-hi");
  s.ui.h().run(5);
  EXPECT_EQ(GameConfig::CurrentLanguage, 2) << "the demo's timed choice leaves the player's alone";
  EXPECT_NEAR(s.at("MainMenu/Info").transform().localScale().x, 1.f, 0.01f);

  s.ui.h().run(2.5);
  EXPECT_FALSE(s.at("MainMenu").isActive());
  ASSERT_TRUE(s.at("Info/Scroll View").isActiveInTree());
  s.ui.h().run(6);
  EXPECT_LT(s.at("Info/Scroll View").component<ScrollView>()->verticalNormalizedPosition(), 0.95f);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(FrontEndDemo, WithALanguageSavedTheTitlePlaysAtOnceInIt) {
  Showcase s([](Prefs& prefs) { prefs.setInt(GameConfig::kLanguageKey, 1); });
  EXPECT_FALSE(s.at("LanguageChooser").isActive());
  EXPECT_EQ(s.menu().alpha, 1.f);
  EXPECT_TRUE(s.menu().interactable);
  EXPECT_EQ(s.logo(), "Title/title-in-ta");
  s.ui.h().run(2.3);
  EXPECT_EQ(GameConfig::CurrentLanguage, 1);
  EXPECT_GT(s.at("MainMenu/Play").transform().localScale().x, 0.f);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

}  // namespace
}  // namespace bw
