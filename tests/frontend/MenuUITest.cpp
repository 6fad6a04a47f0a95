#include "frontend/MenuUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioControl.h"
#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "frontend/CreditsRoll.h"
#include "frontend/InterstitialUI.h"
#include "frontend/MenuDriver.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Saves a language so that the menu opens without the language chooser, which the fresh-start test
// meets because it saves none.
void chosenTamil(Prefs& p) { p.setInt(GameConfig::kLanguageKey, 1); }

// The game's own menu scene in a window of the given size, driven through the screen as a player
// would. `saved` runs on the preferences before the game loads them.
class MenuScene : public test::MenuDriver {
 public:
  template <class Saved>
  explicit MenuScene(Saved saved, int w = 1080, int h = 1920, const char* scene = "Menu",
                     std::vector<std::string> missing = {})
      : MenuDriver(w, h) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    saved(ui.h().prefs());
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    // Scenes the game is taken to lack, whatever the content holds.
    if (!missing.empty())
      ui.engine().scenes().setFinder([missing](const std::string& name) -> std::shared_ptr<SceneSource> {
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) return nullptr;
        return Content::sceneSource(Engine::current().resources(), name);
      });
    EXPECT_TRUE(ui.engine().scenes().load(scene));
    ui.h().step(2);
  }
  MenuScene() : MenuScene(chosenTamil) {}
  ~MenuScene() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }

  MenuUI& menu() { return *ui.engine().find("MenuUI")->component<MenuUI>(); }
  void back() {
    Input::setBackPressed(true);
    ui.h().step();
    Input::setBackPressed(false);
  }
  void run(double seconds) { ui.h().run(seconds); }
  // Left and right edge of a panel on screen, in pixels.
  std::pair<float, float> span(const std::string& path) {
    const auto c = UiLayout::worldCorners(at(path));
    return {c[0].x, c[2].x};
  }
  bool interactable(const std::string& path) { return at(path).component<Button>()->interactable; }
  std::string sprite(const std::string& path) {
    const auto& s = at(path).component<Image>()->sprite;
    return s ? Engine::current().resources().pathOf(s.get()) : "none";
  }
};

struct WindowSize {
  int w, h;
};

// The case as the test list prints it.
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.w << " x " << s.h; }

class MenuPanels : public ::testing::TestWithParam<WindowSize> {};

// Every panel comes to rest filling the window when it is shown and wholly outside it when it has
// left, at any window size: the panels move in canvas units, not in the window's pixels.
TEST_P(MenuPanels, EachScreenRestsOnTheWindowWhenShownAndOffItWhenLeft) {
  const WindowSize size = GetParam();
  MenuScene s(chosenTamil, size.w, size.h);
  const float w = float(size.w);
  auto shown = [&](const std::string& path) {
    const auto [left, right] = s.span(path);
    EXPECT_NEAR(left, 0, 1) << path;
    EXPECT_NEAR(right, w, 1) << path;
  };
  auto gone = [&](const std::string& path) {
    const auto [left, right] = s.span(path);
    EXPECT_TRUE(right <= 0 || left >= w) << path << " rests at " << left << ".." << right;
  };
  s.run(4);
  shown("MainMenu");

  s.tap("MainMenu/Settings");
  s.run(2.5);
  gone("MainMenu");
  EXPECT_GT(s.span("MainMenu").first, w) << "settings push the main menu out to the right";
  shown("Settings");
  s.tap("Settings/Buttons/Back");
  s.run(2.5);
  gone("Settings");
  shown("MainMenu");

  s.tap("MainMenu/Info");
  s.run(2.5);
  EXPECT_LT(s.span("MainMenu").second, 0.f) << "info pushes the main menu out to the left";
  shown("Info");
  s.tap("Info/Buttons/Back");
  s.run(2.5);
  gone("Info");
  shown("MainMenu");

  s.tap("MainMenu/Play");
  s.run(4);
  shown("ChaptersLevels/Chapters");
  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  // Opening the levels takes 4.0 s, as a later test measures, so 4.5 s leaves a margin before
  // positions are read.
  s.run(4.5);
  gone("ChaptersLevels/Chapters");
  shown("ChaptersLevels/Levels");

  s.tap("ChaptersLevels/Levels/Select/Level 1");
  s.run(1.5);
  gone("ChaptersLevels/Levels");
  shown("Interstitials");
  s.tap("Interstitials/BackButton");
  s.run(3);
  EXPECT_FALSE(s.at("Interstitials").isActive());
  shown("ChaptersLevels/Levels");

  s.tap("ChaptersLevels/Buttons/Back");
  s.run(4);
  gone("ChaptersLevels/Levels");
  shown("ChaptersLevels/Chapters");
  s.tap("ChaptersLevels/Buttons/Back");
  s.run(2.5);
  gone("ChaptersLevels");
  shown("MainMenu");
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuPanels, ::testing::Values(WindowSize{540, 960}, WindowSize{1080, 1920}),
                         [](const auto& each) {
                           return std::to_string(each.param.w) + "x" + std::to_string(each.param.h);
                         });

// What the settings show after a restart is what the game does: the handlers run with the saved
// values, also where they match the controls' own starting state.
TEST(MenuUI, SavedSettingsAreShownAndTakeEffectAsTheMenuOpens) {
  MenuScene s([](Prefs& p) {
    chosenTamil(p);
    p.setInt(GameConfig::kSoundKey, 0);
    p.setInt(GameConfig::kMusicKey, 0);
    p.setFloat(GameConfig::kVolumeKey, 0.5f);
  });
  s.run(1.5);
  EXPECT_FALSE(s.at("Settings/Board/Sound/Toggle").component<Toggle>()->isOn());
  EXPECT_FALSE(s.at("Settings/Board/Music/Toggle").component<Toggle>()->isOn());
  EXPECT_FLOAT_EQ(s.at("Settings/Board/Volume/Slider").component<Slider>()->value(), 0.5f);
  EXPECT_FALSE(GameConfig::MusicOn);
  EXPECT_FALSE(GameConfig::SoundOn);
  EXPECT_FLOAT_EQ(GameConfig::GlobalVolume, 0.5f);
  EXPECT_TRUE(s.at("GameSound").component<AudioSource>()->mute());
  AudioControl* audio = AudioControl::FindOrCreate();
  ASSERT_NE(audio, nullptr);
  DoubleAudioSource* music = audio->doubleAudioSource();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->source0()->mute() && music->source1()->mute()) << "music saved off stays off";

  GameConfig::RestoreStartValuesForTesting();
  MenuScene fresh([](Prefs& p) { chosenTamil(p); });
  fresh.run(1.5);
  EXPECT_TRUE(GameConfig::MusicOn);
  EXPECT_FALSE(fresh.ui.h().prefs().entries().empty());
  EXPECT_FALSE(AudioControl::FindOrCreate()->doubleAudioSource()->source0()->mute());
}

TEST(MenuUI, TheSettingsControlsTakeEffectAndAreSavedAtOnce) {
  MenuScene s;
  s.run(4);
  s.tap("MainMenu/Settings");
  s.run(2.5);
  s.tap("Settings/Board/Music/Toggle");
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kMusicKey, -1), 0);
  EXPECT_TRUE(AudioControl::FindOrCreate()->doubleAudioSource()->source0()->mute());
  EXPECT_FALSE(s.at("GameSound").component<AudioSource>()->mute()) << "effects follow the sound toggle alone";
  s.tap("Settings/Board/Sound/Toggle");
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kSoundKey, -1), 0);
  EXPECT_TRUE(s.at("GameSound").component<AudioSource>()->mute());

  const struct { float given, stored; } kVolumes[] = {{1.3f, 1.f}, {0.25f, 0.25f}, {0.f, 0.f}};
  for (const auto& v : kVolumes) {
    s.menu().Volume(v.given);
    EXPECT_FLOAT_EQ(s.ui.h().prefs().getFloat(GameConfig::kVolumeKey, -1), v.stored);
    EXPECT_FLOAT_EQ(GameConfig::GlobalVolume, v.stored);
  }
  // Dragging the slider to its middle.
  const auto c = UiLayout::worldCorners(s.at("Settings/Board/Volume/Slider"));
  s.ui.tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  EXPECT_NEAR(s.ui.h().prefs().getFloat(GameConfig::kVolumeKey, -1), 0.5f, 0.1f);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(MenuUI, TheLanguageStripShowsTheLanguageAndItsArrowsStopAtTheEnds) {
  // Each language moves the strip by 240 units, so the left padding is -240 times the language: 2
  // gives -480. An arrow is off where there is no further language on its side.
  const struct {
    int saved;
    int padding;
    bool backOn, forwardOn;
  } kCases[] = {{0, 0, false, true}, {1, -240, true, true}, {2, -480, true, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.saved);
    MenuScene s([&](Prefs& p) { p.setInt(GameConfig::kLanguageKey, c.saved); });
    s.run(4);
    s.tap("MainMenu/Settings");
    s.run(2.5);
    EXPECT_EQ(s.menu().languageStrip()->padding.left, c.padding);
    EXPECT_EQ(s.interactable("Settings/Board/Language/Selector/BtnLeft"), c.backOn);
    EXPECT_EQ(s.interactable("Settings/Board/Language/Selector/BtnRight"), c.forwardOn);
    // A step past an end, even one that reached the behaviour, keeps the language and the strip.
    s.menu().ChangeLanguage(c.saved == 0 ? false : true);
    // For language 1 the call above is a real step to the next language, so just the two ends are
    // checked for staying put.
    if (c.saved == 0 || c.saved == 2) {
      s.run(0.5);
      EXPECT_EQ(GameConfig::CurrentLanguage, c.saved);
      EXPECT_EQ(s.menu().languageStrip()->padding.left, c.padding);
    }
  }

  MenuScene s([](Prefs& p) { p.setInt(GameConfig::kLanguageKey, 0); });
  s.run(4);
  s.tap("MainMenu/Settings");
  s.run(2.5);
  s.tap("Settings/Board/Language/Selector/BtnRight");
  EXPECT_EQ(GameConfig::CurrentLanguage, 1);
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kLanguageKey, -1), 1);
  EXPECT_EQ(s.sprite("Settings/Title"), "Menu/settings-in-ta") << "localised pictures switch at once";
  // The language and the pictures change at once, but the strip is given half a second to reach
  // its new padding.
  s.run(0.5);
  EXPECT_EQ(s.menu().languageStrip()->padding.left, -240);
  EXPECT_TRUE(s.interactable("Settings/Board/Language/Selector/BtnLeft"));
}

TEST(MenuUI, TheInfoScreenShowsTheVersionAndRollsTheCreditsUntilItCloses) {
  MenuScene s;
  s.run(4);
  s.tap("MainMenu/Info");
  s.run(1.5);
  EXPECT_EQ(s.at("Info/Board/Version").component<Text>()->text, "v" + std::string(Application::version()));
  EXPECT_TRUE(s.at("Info/Board/Scroll View").isActiveInTree());
  s.tap("Info/Buttons/Back");
  s.run(1.5);
  EXPECT_FALSE(s.at("Info/Board/Scroll View").isActive()) << "the roll stops a second after the screen leaves";
}

// The credits' content, in its parent's units: it rises as the roll goes down the credits.
float creditsHeight(MenuScene& s) {
  ScrollView* view = s.at("Info/Board/Scroll View").component<ScrollView>();
  return view->content->transform().localPosition().y;
}

// Opened for the first time, the info board grows in from nothing: the roll rests its four seconds
// at the top from then on and rolls down steadily, without taking the empty board for the bottom.
TEST(MenuUI, TheCreditsRestFourSecondsWhenInfoFirstOpensThenRollDown) {
  MenuScene s;
  s.run(4);
  s.tap("MainMenu/Info");
  s.run(1);  // the main menu leaves, then info comes in
  const float top = creditsHeight(s);
  s.run(3.9);
  EXPECT_NEAR(creditsHeight(s), top, 0.5f) << "resting at the top";
  s.run(1.5);
  const float early = creditsHeight(s);
  EXPECT_GT(early, top + 5) << "rolling down 5.4 s after the board began to grow in";
  s.run(2);
  EXPECT_GT(creditsHeight(s), early + 5) << "and it goes on";
  EXPECT_FALSE(s.at("Info/Board/Scroll View").component<CreditsRoll>()->reverse());
}

// Closed mid-roll and opened again, the roll carries on down from where it was; it does not climb
// back to the top as if it had reached the bottom while the board grew in.
TEST(MenuUI, TheCreditsReopenedMidRollCarryOnDown) {
  MenuScene s;
  s.run(4);
  s.tap("MainMenu/Info");
  s.run(1 + 8);
  const float left = creditsHeight(s);
  s.tap("Info/Buttons/Back");
  s.run(3);
  ASSERT_FALSE(s.at("Info/Board/Scroll View").isActive());
  s.tap("MainMenu/Info");
  s.run(1);
  CreditsRoll& roll = *s.at("Info/Board/Scroll View").component<CreditsRoll>();
  float before = creditsHeight(s);
  EXPECT_GE(before, left - 0.5f) << "still where it was left";
  for (int second = 0; second < 6; ++second) {
    SCOPED_TRACE(second);
    s.run(1);
    EXPECT_FALSE(roll.reverse());
    EXPECT_GT(creditsHeight(s), before) << "going on down";
    before = creditsHeight(s);
  }
}

// The chapter screen's entrance is a transition too: a chapter pressed while the row still rises
// is ignored, and the level screen's buttons wait for the end of theirs.
TEST(MenuUI, ChapterAndLevelButtonsDoNothingWhileATransitionRuns) {
  MenuScene s;
  s.run(4);
  s.tap("MainMenu/Play");
  s.run(1.5);
  EXPECT_TRUE(s.menu().animating());
  // Calls the handler directly, so the check does not depend on where the rising row is at this
  // moment. Staying at 0 shows that the choice was dropped.
  s.menu().OpenLevelSelect(2);
  EXPECT_EQ(GameConfig::CurrentChapter, 0) << "a chapter pressed during the entrance";
  // This takes the clock to 1.5 + 2.1 = 3.6 s after the press, just before the end at 1 + 2.7 =
  // 3.7 s; the next run takes it to 3.8 s.
  s.run(2.1);
  EXPECT_TRUE(s.menu().animating());
  s.run(0.2);
  EXPECT_FALSE(s.menu().animating()) << "the entrance ends 2.7 s after it starts, a second after the press";

  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  EXPECT_TRUE(s.menu().animating());
  EXPECT_TRUE(s.menu().levelsOpen());
  EXPECT_FALSE(s.interactable("ChaptersLevels/Levels/Select/Level 1"));
  EXPECT_FALSE(s.interactable("ChaptersLevels/Buttons/Back"));
  // Chapter 2 would set the chapter to 1, so 0 shows that the first press still holds.
  s.tap("ChaptersLevels/Chapters/Select/Chapter 2");
  EXPECT_EQ(GameConfig::CurrentChapter, 0);
  // At 3.5 s the move still runs and at 3.5 + 0.6 = 4.1 s it is over, which brackets its end at
  // 4.0 s.
  s.run(3.5);
  EXPECT_TRUE(s.menu().animating());
  s.run(0.6);
  EXPECT_FALSE(s.menu().animating()) << "4.0 s after the chapter press";
  EXPECT_TRUE(s.interactable("ChaptersLevels/Levels/Select/Level 1"));
  EXPECT_TRUE(s.interactable("ChaptersLevels/Buttons/Back"));
  EXPECT_TRUE(s.at("ChaptersLevels/Levels/Header/Chapter 1").isActive());
  EXPECT_FALSE(s.at("ChaptersLevels/Levels/Header/Chapter 2").isActive());
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

// A chapter or level whose scene is missing stays locked: its button opens nothing, and pressed,
// its lock shakes with a sound of its own and says in the player's language that it is coming.
TEST(MenuUI, ALockedChapterOrLevelShakesItsLockWithASoundAndSaysItIsComing) {
  MenuScene s(chosenTamil, 1080, 1920, "Menu", {"Level1.2", "Level2.1", "Level2.2"});
  s.run(4);
  s.tap("MainMenu/Play");
  s.run(4);
  const std::string chapter2 = "ChaptersLevels/Chapters/Select/Chapter 2";
  EXPECT_TRUE(s.at(chapter2 + "/Lock").isActiveInTree());
  EXPECT_FALSE(s.interactable(chapter2));
  EXPECT_FALSE(s.at("ChaptersLevels/Chapters/Select/Chapter 1/Lock").isActive());

  auto lockedPresses = [&] {
    int n = 0;
    for (const std::string& played : AudioDevice::playedLog())
      if (played.find("locked") != std::string::npos) ++n;
    return n;
  };
  auto turn = [&](const std::string& lock) {
    const float z = std::fmod(s.at(lock).transform().localRotationDegrees().z + 540.f, 360.f) - 180.f;
    return std::fabs(z);
  };
  // The widest swing of the lock over the next fraction of a second.
  auto shaken = [&](const std::string& lock) {
    float widest = 0;
    for (int frame = 0; frame < 20; ++frame) {
      s.ui.h().step();
      widest = std::max(widest, turn(lock));
    }
    return widest > 5;
  };
  AudioDevice::clearPlayedLog();
  s.tap(chapter2);
  EXPECT_EQ(GameConfig::CurrentChapter, 0) << "the chapter does not open";
  EXPECT_FALSE(s.menu().levelsOpen());
  EXPECT_TRUE(shaken(chapter2 + "/Lock"));
  EXPECT_EQ(lockedPresses(), 1);
  EXPECT_TRUE(s.at(chapter2 + "/Lock/Soon").isActive());
  EXPECT_TRUE(s.at(chapter2 + "/Lock/Soon/Tamil").isActive());
  EXPECT_FALSE(s.at(chapter2 + "/Lock/Soon/English").isActive());
  s.run(2);
  EXPECT_FALSE(s.at(chapter2 + "/Lock/Soon").isActive()) << "the reason goes again";
  EXPECT_LT(turn(chapter2 + "/Lock"), 0.5f) << "the shake settles";

  // Chapter 1: its first level opens, its second is locked the same way.
  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  s.run(4.5);
  const std::string level2 = "ChaptersLevels/Levels/Select/Level 2";
  EXPECT_FALSE(s.at("ChaptersLevels/Levels/Select/Level 1/Lock").isActive());
  EXPECT_TRUE(s.interactable("ChaptersLevels/Levels/Select/Level 1"));
  EXPECT_TRUE(s.at(level2 + "/Lock").isActiveInTree());
  EXPECT_FALSE(s.interactable(level2));
  s.tap(level2);
  EXPECT_TRUE(shaken(level2 + "/Lock"));
  EXPECT_EQ(lockedPresses(), 2);
  EXPECT_TRUE(s.at(level2 + "/Lock/Soon/Tamil").isActive());
  s.run(1.5);
  EXPECT_FALSE(s.at("Interstitials").isActive()) << "no story for a level that is not there";
  s.tap("ChaptersLevels/Levels/Select/Level 1");
  s.run(1.5);
  EXPECT_TRUE(s.at("Interstitials").isActive());
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(MenuUI, TheBackKeyStepsBackOneScreenAndAsksBeforeQuitting) {
  MenuScene s;
  s.run(4);
  using Screen = MenuUI::Screen;
  const struct {
    const char* open;
    double settle;
    Screen before, after;
  } kSteps[] = {
      {"MainMenu/Settings", 2.5, Screen::Settings, Screen::Main},
      {"MainMenu/Info", 2.5, Screen::Info, Screen::Main},
      {"MainMenu/Play", 4, Screen::Chapters, Screen::Main},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.open);
    s.tap(step.open);
    s.run(step.settle);
    EXPECT_EQ(s.menu().screen(), step.before);
    s.back();
    EXPECT_EQ(s.menu().screen(), step.after);
    s.run(2.5);
    EXPECT_NEAR(s.at("MainMenu").transform().localPosition().x, 0, 0.5f);
  }

  // Story → levels → chapters → main, one press each.
  s.tap("MainMenu/Play");
  s.run(4);
  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  s.run(4.5);
  s.tap("ChaptersLevels/Levels/Select/Level 1");
  s.run(1.5);
  EXPECT_EQ(s.menu().screen(), Screen::Interstitial);
  s.back();
  s.run(3);
  EXPECT_EQ(s.menu().screen(), Screen::Levels);
  EXPECT_FALSE(s.at("Interstitials").isActive());
  s.back();
  s.run(4);
  EXPECT_EQ(s.menu().screen(), Screen::Chapters);
  s.back();
  s.run(2.5);
  EXPECT_EQ(s.menu().screen(), Screen::Main);

  // Only the main menu asks, and no closes the question without quitting.
  EXPECT_FALSE(s.at("QuitConfirm").isActive());
  s.back();
  EXPECT_TRUE(s.at("QuitConfirm").isActive());
  EXPECT_FALSE(s.ui.engine().application().quitRequested());
  s.run(0.6);
  s.tap("QuitConfirm/Board/No");
  EXPECT_FALSE(s.at("QuitConfirm").isActive());
  EXPECT_FALSE(s.ui.engine().application().quitRequested());
  s.back();
  s.back();
  EXPECT_FALSE(s.at("QuitConfirm").isActive()) << "a second back press closes the question too";
  s.back();
  s.run(0.6);
  s.tap("QuitConfirm/Board/Yes");
  EXPECT_TRUE(s.ui.engine().application().quitRequested());
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

// A back press made while a screen slides is not lost: it acts once the slide is over, one step
// back per press.
TEST(MenuUI, TheBackKeyPressedWhileAScreenSlidesActsWhenTheSlideEnds) {
  MenuScene s;
  s.run(4);
  using Screen = MenuUI::Screen;

  // Leaving info: the main menu is still on its way back 1.5 s later.
  s.tap("MainMenu/Info");
  s.run(2.5);
  s.back();
  s.run(1.5);
  ASSERT_EQ(s.menu().screen(), Screen::Main);
  s.back();
  EXPECT_FALSE(s.at("QuitConfirm").isActive()) << "not yet: the main menu still slides in";
  s.run(1);
  EXPECT_TRUE(s.at("QuitConfirm").isActive()) << "asked once the main menu is in place";
  s.back();
  EXPECT_FALSE(s.at("QuitConfirm").isActive());

  // Into the chapters and at once back, twice during the level screen's entrance: chapters, then
  // the main menu.
  s.tap("MainMenu/Play");
  s.run(1.5);
  s.back();
  s.run(1.5);
  EXPECT_EQ(s.menu().screen(), Screen::Chapters) << "the entrance is still under way";
  s.run(1);
  EXPECT_EQ(s.menu().screen(), Screen::Main) << "the press during the chapters' entrance";
  s.run(2.5);
  s.tap("MainMenu/Play");
  s.run(4);
  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  s.run(1);
  s.back();
  s.back();
  EXPECT_EQ(s.menu().screen(), Screen::Levels);
  s.run(3.5);
  EXPECT_EQ(s.menu().screen(), Screen::Chapters);
  s.run(4);
  EXPECT_EQ(s.menu().screen(), Screen::Main);
  s.run(2.5);
  EXPECT_NEAR(s.at("MainMenu").transform().localPosition().x, 0, 0.5f);
  EXPECT_FALSE(s.at("QuitConfirm").isActive()) << "two presses, two steps";
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(MenuUI, AMenuEnteredWhileTimeStandsStillMovesAgainAndStartsAfresh) {
  // Set up by hand because the time scale and the globals must be changed after the reset and
  // before the menu loads, while `MenuScene` does both in its constructor.
  test::UiFixture ui;
  GameConfig::RestoreStartValuesForTesting();
  Events::resetInstance();
  chosenTamil(ui.h().prefs());
  Content::install(ui.engine(), {BW_CONTENT_DIR});
  ui.engine().time().setTimeScale(0);
  GameConfig::SlowMo = true;
  GameConfig::Score = 1200;
  GameConfig::GameOver = true;
  GameConfig::VillagersSaved = 4;
  ASSERT_TRUE(ui.engine().scenes().load("Menu"));
  ui.h().step(2);
  // Loading the menu has to undo both the stopped clock and the leftover play state; with a scale
  // of 0 the title's animation would not advance.
  EXPECT_FLOAT_EQ(ui.engine().time().timeScale(), 1.f);
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(GameConfig::Score, 0);
  EXPECT_FALSE(GameConfig::GameOver);
  EXPECT_EQ(GameConfig::VillagersSaved, 0);
  ui.h().run(4);
  SceneObject* play = ui.engine().find("MenuUI")->findChild("MainMenu/Play");
  EXPECT_NEAR(play->transform().localScale().x, 1.f, 0.05f) << "the title animates";
  Events::resetInstance();
  GameConfig::RestoreStartValuesForTesting();
}

TEST(MenuUI, ALevelNameThatIsNoLevelIsRejectedAndTheChoiceKept) {
  MenuScene s;
  s.menu().SaveLevelToLoad("LevelTwoB");
  EXPECT_EQ(s.menu().LevelToLoad, Levels::LevelTwoB);
  // An unknown name logs one error and leaves `LevelToLoad` as the last valid name set it.
  s.menu().SaveLevelToLoad("LevelFour");
  EXPECT_EQ(s.menu().LevelToLoad, Levels::LevelTwoB);
  EXPECT_EQ(s.ui.h().errors(), 1);
}

// From a fresh data folder: the splash, the chooser, the title, chapter 1, level 1, its story in
// Tamil, play, and the first level behind the progress bar; then back from the level to the menu.
TEST(MenuUI, AFreshGameGoesFromTheSplashThroughTheMenuIntoTheFirstLevelAndBack) {
  MenuScene s([](Prefs&) {}, 1080, 1920, "Boot");
  Scenes& scenes = s.ui.engine().scenes();
  EXPECT_EQ(scenes.currentName(), "PeloricScene");
  s.run(5.5);
  ASSERT_EQ(scenes.currentName(), "Menu");
  s.ui.h().step(2);
  EXPECT_TRUE(s.at("LanguageChooser").isActive());
  s.tap("LanguageChooser/Board/Tamil");
  EXPECT_EQ(s.ui.h().prefs().getInt(GameConfig::kLanguageKey, -1), 1);
  s.run(4);
  s.tap("MainMenu/Play");
  s.run(4);
  s.tap("ChaptersLevels/Chapters/Select/Chapter 1");
  s.run(4.5);
  s.tap("ChaptersLevels/Levels/Select/Level 1");
  s.run(1.5);
  InterstitialUI* story = s.at("Interstitials").component<InterstitialUI>();
  ASSERT_GE(story->pictures().size(), 2u);
  for (const auto& picture : story->pictures())
    EXPECT_NE(picture->name().find("-in-ta"), std::string::npos) << picture->name();
  for (std::size_t i = 1; i < story->pictures().size(); ++i) {
    s.tap("Interstitials/NextButton");
    s.run(1);
  }
  ASSERT_TRUE(s.at("Interstitials/PlayButton").isActive());
  s.run(1);
  s.tap("Interstitials/PlayButton");
  EXPECT_TRUE(s.at("Loader/Progress").isActive()) << "the progress bar shows";
  s.back();
  EXPECT_TRUE(s.at("Interstitials").isActive()) << "back while the level loads changes nothing";
  for (int i = 0; i < 600 && scenes.currentName() != "Level1.1"; ++i) s.ui.h().step();
  EXPECT_EQ(scenes.currentName(), "Level1.1");
  EXPECT_EQ(GameConfig::CurrentScene, "Level1.1");

  // Leaving from the end screen while the game stands still: the menu opens on its main screen.
  s.ui.h().step(3);
  s.ui.engine().time().setTimeScale(0);
  ASSERT_TRUE(scenes.load("Menu"));
  s.ui.h().step(2);
  EXPECT_FALSE(s.at("LanguageChooser").isActive());
  EXPECT_EQ(s.menu().screen(), MenuUI::Screen::Main);
  s.run(4);
  EXPECT_NEAR(s.at("MainMenu/Play").transform().localScale().x, 1.f, 0.05f);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

}  // namespace
}  // namespace bw
