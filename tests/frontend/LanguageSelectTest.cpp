/*
 * Builds a main menu with a language chooser in front of it and checks which of the two a launch
 * shows for missing, saved and broken preferences. The fixture resets the global settings, lets
 * the test write preferences, reads them in, wires the scene while it is inactive and runs one
 * frame, so each test begins with the state after the first frame. From there a test picks a
 * language or lets time pass, and reads the panel's alpha, the logo, the stored preference and the
 * scale of Play.
 */
#include "frontend/LanguageSelect.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "frontend/MainMenu.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The menu's first screen: a main menu panel (transparent and inert, with its title animation and
// a localised title) behind the chooser. `saved` runs on the preferences before the scene starts.
class FirstScreen {
 public:
  template <class Saved>
  explicit FirstScreen(Saved saved) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    saved(ui.h().prefs());
    // Comes after saved and before any component exists, so the scene starts with the stored
    // language already loaded.
    GameConfig::InitializePrefs();
    Canvas& canvas = ui.canvas();
    SceneObject& root = ui.ui("Menu", canvas, {0, 0}, {1080, 1920});
    // Nothing under the root may start yet: the title and the chooser need the references assigned
    // below before their first frame.
    root.setActive(false);
    menu = &ui.ui("MainMenu", root, {0, 0}, {1080, 1920});
    group = &menu->addComponent<CanvasGroup>();
    group->alpha = 0;
    group->interactable = false;
    play = &ui.ui("Play", *menu, {0, 0}, {300, 100});
    title = &menu->addComponent<MainMenu>();
    title->PlayObject = play;
    title->SignObject = &ui.ui("Sign", *menu, {0, 700}, {600, 200});
    title->SettingsObject = &ui.ui("Settings", *menu, {0, -200}, {300, 100});
    title->InfoObject = &ui.ui("Info", *menu, {0, -400}, {300, 100});
    SceneObject& logo = ui.ui("Logo", *menu, {0, 400}, {600, 200});
    logoImage = &logo.addComponent<LocalizedSprite>();
    // The three pictures look alike and differ only in name, which is what logo() reports.
    logoImage->EnglishSprite = Sprite::solid(6, 2, Color::white(), "title-en-us");
    logoImage->TamilSprite = Sprite::solid(6, 2, Color::white(), "title-in-ta");
    logoImage->HindiSprite = Sprite::solid(6, 2, Color::white(), "title-in-hi");
    title->LogoObject = &logo;
    chooserObject = &ui.ui("LanguageChooser", root, {0, 0}, {1080, 1920});
    chooser = &chooserObject->addComponent<LanguageSelect>();
    chooser->mainMenu = group;
    root.setActive(true);
    ui.h().step();
  }
  ~FirstScreen() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }

  // Not the opposite of chooserShown: a half-finished switch, such as a visible menu that takes no
  // input, fails both.
  bool menuShown() const { return group->alpha == 1 && group->interactable && !chooserObject->isActive(); }
  bool chooserShown() const { return group->alpha == 0 && !group->interactable && chooserObject->isActive(); }
  float playScale() const { return play->transform().localScale().x; }
  std::string logo() const { return logoImage->sprite ? logoImage->sprite->name() : "none"; }

  test::UiFixture ui;
  SceneObject* menu = nullptr;
  CanvasGroup* group = nullptr;
  SceneObject* play = nullptr;
  MainMenu* title = nullptr;
  LocalizedSprite* logoImage = nullptr;
  SceneObject* chooserObject = nullptr;
  LanguageSelect* chooser = nullptr;
};

// Writes nothing, so the language key is missing as on a fresh install.
void firstLaunch(Prefs&) {}

TEST(LanguageSelect, FirstLaunchShowsTheChooserUntilALanguageIsPickedThenTheMenuAnimatesInIt) {
  FirstScreen s(firstLaunch);
  // The title animation makes Play visible within 2.2 s of its start, so a scale of 0 after four
  // seconds means it has not begun.
  s.ui.h().run(4);
  EXPECT_TRUE(s.chooserShown());
  EXPECT_FLOAT_EQ(s.playScale(), 0.f) << "the title waits for the language";
  EXPECT_EQ(s.logo(), "title-en-us");
  // Waiting in front of the chooser must not store the default, or the next launch would skip the
  // question.
  EXPECT_FALSE(s.ui.h().prefs().hasKey(GameConfig::kLanguageKey));

  s.chooser->ChooseLanguage(2);
  EXPECT_EQ(GameConfig::CurrentLanguage, 2);
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kLanguageKey, -1), 2);
  // The logo and the menu switch within the call itself; no frame runs between the choice and
  // these checks.
  EXPECT_EQ(s.logo(), "title-in-hi");
  EXPECT_TRUE(s.menuShown());
  s.ui.h().run(2.2);
  EXPECT_GT(s.playScale(), 0.f) << "the title animation runs from the choice";
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(LanguageSelect, ALaterLaunchOpensTheMenuInTheSavedLanguageOnTheFirstFrame) {
  FirstScreen s([](Prefs& prefs) { prefs.setInt(GameConfig::kLanguageKey, 1); });
  EXPECT_TRUE(s.menuShown());
  EXPECT_EQ(s.logo(), "title-in-ta");
  s.ui.h().run(2.2);
  EXPECT_GT(s.playScale(), 0.f);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

// A player who chose once is not asked again because the file was edited or is old: the menu opens
// in English, and the settings can set the language right.
TEST(LanguageSelect, ABrokenSavedLanguageStillSkipsTheChooserAndSpeaksEnglish) {
  const struct {
    const char* what;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    void (*save)(Prefs&);
  } kCases[] = {
      {"too large", [](Prefs& p) { p.setInt(GameConfig::kLanguageKey, 3); }},
      {"negative", [](Prefs& p) { p.setInt(GameConfig::kLanguageKey, -1); }},
      {"a number with a fraction", [](Prefs& p) { p.setFloat(GameConfig::kLanguageKey, 1.f); }},
      {"text", [](Prefs& p) { p.setString(GameConfig::kLanguageKey, "in-ta"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FirstScreen s(c.save);
    EXPECT_TRUE(s.menuShown());
    EXPECT_EQ(GameConfig::CurrentLanguage, 0);
    EXPECT_EQ(s.logo(), "title-en-us");
    EXPECT_EQ(s.ui.h().warnings(), 1);
    EXPECT_TRUE(LanguageSelect::HasSavedLanguage());
    // The two questions are separate: that a key exists decides whether the chooser is skipped,
    // and that its value is valid decides whether it is used. The float 1 fails the second
    // although 1 is a language number, since the stored type counts as well.
    EXPECT_FALSE(LanguageSelect::SavedLanguageIsValid());
    s.ui.h().run(2.2);
    EXPECT_GT(s.playScale(), 0.f) << "the title animates as on any later launch";
  }
}

TEST(LanguageSelect, ANumberThatIsNoLanguageIsRefusedWithAWarning) {
  FirstScreen s(firstLaunch);
  // 3 is the first number past the languages 0 to 2. A refusal leaves the chooser open, the
  // preference unwritten and the language at its start value.
  s.chooser->ChooseLanguage(3);
  EXPECT_EQ(s.ui.h().warnings(), 1);
  EXPECT_TRUE(s.chooserShown());
  EXPECT_FALSE(s.ui.h().prefs().hasKey(GameConfig::kLanguageKey));
  EXPECT_EQ(GameConfig::CurrentLanguage, 0);
}

TEST(LanguageSelect, WithoutTheMenuItStillHidesAndSaysWhatIsMissing) {
  test::UiFixture ui;
  // This test does without the FirstScreen fixture, so it resets the global settings itself, here
  // and at the end.
  GameConfig::RestoreStartValuesForTesting();
  SceneObject& chooserObject = ui.ui("LanguageChooser", ui.canvas(), {0, 0}, {100, 100});
  auto& chooser = chooserObject.addComponent<LanguageSelect>();
  ui.h().step();
  chooser.ChooseLanguage(0);
  EXPECT_FALSE(chooserObject.isActive());
  // The choice is stored even without a menu to reveal, so the question need not be asked again.
  EXPECT_EQ(ui.h().prefs().getInt(GameConfig::kLanguageKey, -1), 0);
  EXPECT_EQ(ui.h().warnings(), 1);
  GameConfig::RestoreStartValuesForTesting();
}

}  // namespace
}  // namespace bw
