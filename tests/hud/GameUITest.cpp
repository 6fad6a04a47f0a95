/*
 * Runs the level's HUD as a player meets it, with touches, the back key and focus changes, and
 * checks the game state, the clock and the scene that follow. SetUp loads a scene for its name,
 * replaces its objects with a hero and a level rig, and takes the HUD the rig builds. Most tests
 * then bring the level into play or slow motion through the helpers, act on the HUD and look at
 * the result. Scene switches are requested first and carried out by a later step, so the tests
 * step before they look for the new scene.
 */
#include "hud/GameUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "core/LoadLevelEvent.h"
#include "frontend/InterstitialUI.h"
#include "frontend/LocalizedSprite.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameManager.h"
#include "hud/GUIManager.h"
#include "hud/GameEndUI.h"
#include "platform/audio/AudioDevice.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/input/Input.h"
#include "platform/io/Application.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"
#include "support/LevelRig.h"

namespace bw {
namespace {

// The state of the pause menu as read by pauseState. Closing means that the hide animation is the
// one playing, and the object is still active then.
enum class PauseUiState { Closed, Open, Closing };

// A level as the game starts one: the "Test" scene loaded, a hero, and the main camera's game
// manager, which builds the game's own HUD template.
class GameUITest : public ::testing::Test {
 protected:
  // Some tests call SetUp and TearDown themselves, once for each case and on top of the
  // framework's own calls, so both have to stand being run repeatedly.
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    GUIManager::ResetForTesting();
    // The touch positions in the tests are pixels on this screen, with y growing upwards: 900 is
    // in the play area and 1600 above it.
    h.engine().screen().setSize(1080, 1920);
    Content::install(h.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
    h.engine().addSystem(std::make_unique<Drawing>());
    ASSERT_TRUE(h.engine().scenes().load("Test"));
    h.step();
    // Only the scene's name is wanted: its own camera and hero make way for the level's below.
    std::vector<SceneObject*> roots;
    // The pointers are copied first, so that destroying objects does not disturb the list being
    // walked.
    for (const auto& root : h.engine().scene().roots()) roots.push_back(root.get());
    for (SceneObject* root : roots) h.engine().destroy(root);
    h.step();
    // The hero comes before the rig, because the HUD takes its step count from the hero when the
    // rig sets it up.
    SceneObject& hero = h.make("Hero");
    hero.setTag("Player");
    hero.addComponent<ArchetypePlayer>().SpellStepCount = 3;
    manager = &test::makeLevelRig(h);
    hud = h.engine().find("GameUI");
    ASSERT_NE(hud, nullptr);
    ui = hud->component<GameUI>();
    ASSERT_NE(ui, nullptr);
    Events::instance().AddListener<LoadLevelEvent>(this, [this](const LoadLevelEvent&) { ++loadRequests; });
    h.step();
  }
  void TearDown() override {
    // Input and application state outlast a test that stops halfway, so the key is let go and the
    // foreground and focus are given back here.
    Input::setBackPressed(false);
    h.engine().application().report(Application::Change::EnteredForeground);
    h.engine().application().report(Application::Change::FocusGained);
    Events::instance().RemoveListener(this);
    GUIManager::ResetForTesting();
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  SceneObject& part(const std::string& path) { return *hud->findChild(path); }
  // A press and release on the middle of a HUD widget.
  void tap(const std::string& path) {
    const auto corners = UiLayout::worldCorners(part(path));
    // Touches the centre of the widget, and steps once for the press and once for the release, so
    // that a button sees both in separate frames.
    h.touch({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    h.step();
    h.release();
    h.step();
  }
  // Lifting the finger during play: slow motion, game clock at 0.
  void enterSlowMotion() {
    h.touch({540, 400});
    h.step();
    h.release();
    h.step();
    // Fails early if lifting the finger did not stop the game, as the callers' later checks would
    // mean nothing.
    ASSERT_TRUE(GameConfig::SlowMo);
    ASSERT_EQ(h.engine().time().timeScale(), 0);
  }

  // The level in play: the first touch on the overlay, and the finger kept down.
  void play() {
    // The finger is not lifted here, because lifting it would turn play into slow motion.
    h.touch({300, 900});
    h.step(2);
    ASSERT_FALSE(GameConfig::GamePaused);
    ASSERT_EQ(h.engine().time().timeScale(), 1);
  }
  // The back key held for one frame, as the input layer gives it.
  void pressBack() {
    Input::setBackPressed(true);
    // The key is down for this one frame and released without another step, so the next frame sees
    // no press.
    h.step();
    Input::setBackPressed(false);
  }
  // A menu scene to leave for; the game's own comes with the front end.
  void standInMenu() {
    h.engine().scenes().add(GameUI::kMenuScene, std::make_shared<FunctionSceneSource>([] {
                              std::vector<std::unique_ptr<SceneObject>> roots;
                              roots.push_back(std::make_unique<SceneObject>("Menu Root"));
                              return roots;
                            }));
  }
  void pauseFromSlowMotion() {
    enterSlowMotion();
    tap("PauseButton");
  }
  // The finger still down as the menu opens, then lifted: the game stays paused behind the menu.
  void pauseFromPlay() {
    // Back is pressed while the finger is still down; lifting it before would lead into slow
    // motion and so test the other way to pause.
    play();
    pressBack();
    h.release();
    h.step();
  }
  PauseUiState pauseState() {
    auto* animator = part("PauseUI").component<Animator>();
    // Activity is asked first: the animator's state says nothing about a menu that is not shown.
    if (!part("PauseUI").isActiveInTree()) return PauseUiState::Closed;
    if (animator->isPlaying("HidePause")) return PauseUiState::Closing;
    return PauseUiState::Open;
  }

  test::Harness h;
  GameManager* manager = nullptr;
  SceneObject* hud = nullptr;
  GameUI* ui = nullptr;
  int loadRequests = 0;
};

TEST_F(GameUITest, TheGameHudTemplateLoadsWhole) {
  EXPECT_EQ(h.warnings(), 0) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
  EXPECT_EQ(GUIManager::Instance().SpellBars.size(), 3u);
  EXPECT_NE(ui->GameEnd.get(), nullptr);
  EXPECT_NE(ui->Interstitials.get(), nullptr);
  EXPECT_EQ(part("Score/ScoreCount").component<Text>()->text, "0");
}

TEST_F(GameUITest, RetryFromSlowMotionReplaysOnceAtNormalSpeed) {
  enterSlowMotion();
  GameConfig::LevelPlayCount = 2;
  // An empty name replays the current level. The second call comes while the switch is pending and
  // must change nothing, so the play count goes from 2 to 3 and not to 4.
  ui->LoadLevel("");
  ui->LoadLevel("");
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
  EXPECT_EQ(GameConfig::LevelPlayCount, 3);
  EXPECT_TRUE(h.engine().scenes().switchPending());
  h.step();
  // The name is the same after a replay, so it is the missing HUD that proves the scene was built
  // anew: the rig belonged to the old one.
  EXPECT_EQ(h.engine().scenes().currentName(), "Test");
  EXPECT_EQ(h.engine().find("GameUI"), nullptr) << "the scene was loaded again";
}

TEST_F(GameUITest, NextAfterAChaptersFirstLevelAsksForItsSecondOnce) {
  GameConfig::CurrentChapter = 1;
  GameConfig::CurrentLevel = 0;
  GameConfig::LevelPlayCount = 4;
  // Levels count from 0 within a chapter, so "next" goes from level 0 to 1 and stays in the
  // chapter. The new level starts with a play count of 1, whatever the old one had reached.
  ui->LoadLevel("next");
  ui->LoadLevel("next");
  EXPECT_EQ(loadRequests, 1);
  EXPECT_EQ(GameConfig::CurrentLevel, 1);
  EXPECT_EQ(GameConfig::CurrentChapter, 1);
  EXPECT_EQ(GameConfig::LevelPlayCount, 1);
}

TEST_F(GameUITest, NextAfterAChaptersSecondLevelOpensTheNextChaptersStory) {
  struct Case {
    int chapter;
    int expectedChapter;
  };
  // After the last chapter's second level "next" leads to the ending instead (EndingTest).
  for (Case c : {Case{0, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.chapter);
    SetUp();
    GameConfig::CurrentChapter = c.chapter;
    GameConfig::CurrentLevel = 1;
    ui->LoadLevel("next");
    EXPECT_EQ(GameConfig::CurrentChapter, c.expectedChapter);
    EXPECT_EQ(GameConfig::CurrentLevel, 0);
    // No level is requested yet: the story is opened instead, and its play button makes the
    // request.
    EXPECT_EQ(loadRequests, 0);
    InterstitialUI* story = ui->Interstitials.get();
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->object().isActive());
    EXPECT_FALSE(story->showBack());
    // The story is told which screen it came from, though it offers no way back to it here.
    EXPECT_EQ(story->PreviousScreen.get(), &part("GameEndUI/Wrapper"));
    TearDown();
  }
}

TEST_F(GameUITest, TheEndScreensButtonsLeadOnThroughTheLevelControls) {
  // Runs the button's handlers directly, since the end screen is not shown at this point and a tap
  // could not reach it. This checks the wiring of the template, not the touch handling.
  auto press = [&](const std::string& path) { part(path).component<Button>()->onClick.invoke(); };
  GameConfig::CurrentLevel = 0;
  press("GameEndUI/Wrapper/Buttons/Next");
  press("GameEndUI/Wrapper/Buttons/Next");
  EXPECT_EQ(loadRequests, 1);
  EXPECT_EQ(GameConfig::CurrentLevel, 1);

  // The level above is already being left and would ignore another button, so the menu button gets
  // a fresh one.
  TearDown();
  SetUp();
  h.log().clear();
  press("GameEndUI/Wrapper/Buttons/Menu");
  EXPECT_EQ(h.warnings(), 0);
  EXPECT_TRUE(ui->leaving()) << "the menu is among the game's scenes";
}

TEST_F(GameUITest, TheStoryAfterAChapterPlaysTheNextChaptersFirstLevelOnce) {
  // Chapter 0 at its second level: "next" has already moved the state on to chapter 1, level 0,
  // when the story opens, so its button must not advance it again.
  GameConfig::CurrentChapter = 0;
  GameConfig::CurrentLevel = 1;
  ui->LoadLevel("next");
  auto* play = part("Interstitials/PlayButton").component<Button>();
  play->onClick.invoke();
  play->onClick.invoke();
  EXPECT_EQ(loadRequests, 1);
  EXPECT_EQ(GameConfig::CurrentChapter, 1);
  EXPECT_EQ(GameConfig::CurrentLevel, 0);
}

TEST_F(GameUITest, ANamedSceneIsLoadedAtOnce) {
  ui->LoadLevel("UiDemo");
  h.step();
  EXPECT_EQ(h.engine().scenes().currentName(), "UiDemo");
  // A named scene bypasses the level request and goes straight to the scene list.
  EXPECT_EQ(loadRequests, 0);
}

TEST_F(GameUITest, HideSlowMoLeavesSlowMotionAndOnlyMarksTheEndWhenAsked) {
  for (bool gameOver : {false, true}) {
    SCOPED_TRACE(gameOver);
    enterSlowMotion();
    EXPECT_TRUE(part("SlowMoWrap").isActive());
    // The argument decides just whether the level is marked as over; leaving slow motion and
    // restoring the clock happen in both cases.
    ui->HideSlowMo(gameOver);
    EXPECT_FALSE(part("SlowMoWrap").isActive());
    EXPECT_FALSE(GameConfig::SlowMo);
    EXPECT_EQ(h.engine().time().timeScale(), 1);
    EXPECT_EQ(GameConfig::GameOver, gameOver);
    GameConfig::GameOver = false;
  }
}

TEST_F(GameUITest, AFingerLandingOnTheOverlayResumesPlayAndLiftingItStopsAgain) {
  enterSlowMotion();
  h.touch({300, 900});
  h.step();
  EXPECT_FALSE(part("SlowMoWrap").isActive());
  EXPECT_EQ(h.engine().time().timeScale(), 1);
  // Half a minute of frames is not needed: 30 are enough to show that a resting finger is not
  // taken for a lifted one.
  h.step(30);
  EXPECT_FALSE(GameConfig::SlowMo) << "the finger held down keeps the game running";
  EXPECT_FALSE(GameConfig::GamePaused);
  h.release();
  h.step();
  EXPECT_TRUE(part("SlowMoWrap").isActive());
  EXPECT_EQ(h.engine().time().timeScale(), 0);
}

TEST_F(GameUITest, TouchesAboveThePlayAreaDoNotResume) {
  enterSlowMotion();
  // Lands above the play area, where the HUD's own controls are; resuming there would start play
  // whenever the player reached for the pause button.
  h.touch({540, 1600});
  h.step(5);
  h.release();
  h.step();
  EXPECT_EQ(h.engine().time().timeScale(), 0);
  tap("PauseButton");
  EXPECT_EQ(h.engine().time().timeScale(), 0);
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_TRUE(part("PauseUI").isActive());
  // A touch that lands while the menu is open is the menu's, not the overlay's.
  h.touch({300, 1700});
  h.step();
  h.release();
  h.step();
  EXPECT_EQ(h.engine().time().timeScale(), 0);
}

TEST_F(GameUITest, ThePauseMenuSlidesInAndOutWhileTheGameClockStandsStill) {
  enterSlowMotion();
  tap("PauseButton");
  EXPECT_TRUE(GameConfig::GamePaused);
  ASSERT_TRUE(part("PauseUI").isActive());
  EXPECT_EQ(h.engine().time().timeScale(), 0);
  SceneObject& panel = part("PauseUI/Panel");
  auto* group = part("PauseUI").component<CanvasGroup>();

  // The slide runs on unscaled time, so it finishes although the game clock is at 0; the extra 0.1
  // s makes sure that its last frame is reached.
  h.run(GameUI::kPauseSlideTime + 0.1);
  EXPECT_NEAR(panel.rect()->anchoredPosition.y, 0, 1e-3);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->interactable);

  tap("PauseUI/Panel/Resume");
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_TRUE(part("PauseUI").component<Animator>()->isPlaying("HidePause"));
  EXPECT_TRUE(part("SlowMoWrap").isActive()) << "resume goes back to the slow-motion overlay";
  h.run(GameUI::kPauseSlideTime + 0.1);
  // Hidden, the panel rests one slide distance below its place, and it is transparent rather than
  // inactive.
  EXPECT_NEAR(panel.rect()->anchoredPosition.y, -GameUI::kPauseSlideDistance, 1e-3);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->blocksRaycasts) << "the menu that left no longer catches touches";

  // This touch gets through to the overlay only because the invisible menu has stopped catching
  // raycasts.
  h.touch({300, 900});
  h.step();
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

TEST_F(GameUITest, RetryFromThePauseMenuStartsTheLevelAfreshAtNormalSpeed) {
  GameConfig::Score = 120;
  enterSlowMotion();
  tap("PauseButton");
  h.run(GameUI::kPauseSlideTime + 0.1);
  tap("PauseUI/Panel/Retry");
  EXPECT_EQ(GameConfig::Score, 0);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
  // The tap steps a frame after the release, which is enough for the requested switch to be
  // carried out.
  EXPECT_EQ(h.engine().find("GameUI"), nullptr) << "the level was loaded again";
}

TEST_F(GameUITest, MenuFromThePauseMenuLeavesForTheMenuWithTheClockRunning) {
  struct Case {
    const char* what;
    bool fromSlowMotion;
  };
  const Case cases[] = {
      {"paused from slow motion", true},
      {"paused by the back key in play", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The menu scene must be registered before the button is tapped, as leaving needs a scene to
    // go to.
    standInMenu();
    GameConfig::LevelPlayCount = 2;
    if (c.fromSlowMotion) {
      pauseFromSlowMotion();
    } else {
      pauseFromPlay();
    }
    h.run(GameUI::kPauseSlideTime + 0.1);
    ASSERT_EQ(pauseState(), PauseUiState::Open);
    h.log().clear();

    tap("PauseUI/Panel/Menu");
    EXPECT_EQ(h.engine().scenes().currentName(), "Menu");
    // Inactive objects are searched too, so a HUD that was merely switched off would be found.
    EXPECT_EQ(h.engine().find("GameUI", true), nullptr) << "the level is gone";
    EXPECT_EQ(h.engine().time().timeScale(), 1);
    EXPECT_FALSE(GameConfig::SlowMo);
    EXPECT_EQ(GameConfig::LevelPlayCount, 2) << "leaving is not another try";
    EXPECT_EQ(loadRequests, 0);
    EXPECT_EQ(h.warnings(), 0) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
    // The menu's own clock moves again.
    const double before = h.engine().time().time();
    h.step(10);
    EXPECT_GT(h.engine().time().time(), before);
    TearDown();
  }
}

TEST_F(GameUITest, ThePauseMenusThreeButtonsStandApartOnScreen) {
  enterSlowMotion();
  tap("PauseButton");
  h.run(GameUI::kPauseSlideTime + 0.1);
  const std::vector<std::string> buttons = {"Resume", "Retry", "Menu"};
  std::vector<float> lefts;
  for (const std::string& name : buttons) {
    SceneObject& button = part("PauseUI/Panel/" + name);
    ASSERT_NE(button.component<Button>(), nullptr) << name;
    const auto corners = UiLayout::worldCorners(button);
    // Corner 0 gives the left edge and corner 2 the right one.
    lefts.push_back(corners[0].x);
    EXPECT_GE(corners[0].x, 0) << name << " is on screen";
    EXPECT_LE(corners[2].x, 1080) << name << " is on screen";
  }
  // Side by side, apart: a tap on one never lands on its neighbour.
  const float width = UiLayout::worldCorners(part("PauseUI/Panel/Resume"))[2].x - lefts[0];
  // Left edges further apart than one button's width leave a gap between neighbours; the width of
  // the first button serves for the row.
  EXPECT_GT(lefts[1] - lefts[0], width);
  EXPECT_GT(lefts[2] - lefts[1], width);
}

TEST_F(GameUITest, BackOpensThePauseMenuInPlayAndClosesItWhenOpen) {
  play();
  pressBack();
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_EQ(pauseState(), PauseUiState::Open);
  EXPECT_TRUE(manager->pauseOpen());
  // Still held down: the game stays paused behind the menu.
  h.step(10);
  // A finger held since before the pause must not count as a touch that resumes play.
  EXPECT_TRUE(GameConfig::GamePaused);

  pressBack();
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_EQ(pauseState(), PauseUiState::Closing);
  h.run(GameUI::kPauseSlideTime + 0.1);
  // And again: one press, one change each time.
  pressBack();
  EXPECT_EQ(pauseState(), PauseUiState::Open);
  // This press comes while the menu is still sliding in and has to turn it round at once.
  pressBack();
  EXPECT_EQ(pauseState(), PauseUiState::Closing);
  EXPECT_EQ(loadRequests, 0);
  EXPECT_FALSE(h.engine().scenes().switchPending());
}

TEST_F(GameUITest, BackFromSlowMotionPausesAndResumingReturnsToTheOverlay) {
  enterSlowMotion();
  pressBack();
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_FALSE(part("SlowMoWrap").isActive());
  // The second press goes back to the overlay and not into play, since the game was in slow
  // motion, with its clock at 0, when it was paused.
  pressBack();
  EXPECT_TRUE(part("SlowMoWrap").isActive());
  EXPECT_EQ(h.engine().time().timeScale(), 0) << "the player's touch on the overlay resumes play";
}

TEST_F(GameUITest, BackOnTheEndScreenLeadsWhereItsMenuButtonDoes) {
  standInMenu();
  GameConfig::GameOver = true;
  GUIManager::Instance().GameEnd(true);
  h.step();
  const float pausedBefore = GameConfig::GamePaused;
  Input::setBackPressed(true);
  // One engine frame with the key down: the key is heard and the scene switched within it, so the
  // pause menu has no later frame in which it could open.
  h.engine().step(1.f / 60);
  Input::setBackPressed(false);
  // The level is gone with the frame that heard the key, its pause menu never opened.
  EXPECT_EQ(h.engine().scenes().currentName(), "Menu");
  EXPECT_EQ(h.engine().find("GameUI", true), nullptr);
  EXPECT_EQ(float(GameConfig::GamePaused), pausedBefore);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

TEST_F(GameUITest, BackAfterTheLevelEndedButBeforeItsScreenDoesNothing) {
  // The level is over but GameEnd has not been called, so there is neither play to pause nor an
  // end screen to leave.
  GameConfig::GameOver = true;
  pressBack();
  EXPECT_EQ(pauseState(), PauseUiState::Closed);
  EXPECT_FALSE(ui->leaving());
}

TEST_F(GameUITest, LosingTheFocusPausesTheLevelAndLetsGoOfTheFinger) {
  struct Case {
    const char* what;
    // The changes are reported in the order listed: going away, the focus is lost before the
    // background is entered, and coming back reverses that.
    std::vector<Application::Change> away, back;
  };
  using C = Application::Change;
  const Case cases[] = {
      {"another window took the focus", {C::FocusLost}, {C::FocusGained}},
      {"minimised or sent to the background",
       {C::FocusLost, C::EnteredBackground},
       {C::EnteredForeground, C::FocusGained}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    play();
    const bool soundOn = GameConfig::SoundOn, musicOn = GameConfig::MusicOn;
    for (C change : c.away) h.engine().application().report(change);
    // The expected value depends on the case: losing the focus alone leaves the sound running, and
    // entering the background pauses it.
    EXPECT_EQ(AudioDevice::current()->isPaused(), h.engine().application().inBackground())
        << "silent only in the background";
    // The finger from play was never released here, so the touch must have been dropped by the
    // loss of focus; a finger kept would seem to be still down on return.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(GameConfig::GamePaused);
    EXPECT_EQ(pauseState(), PauseUiState::Open);
    h.step();
    for (C change : c.back) h.engine().application().report(change);
    EXPECT_FALSE(AudioDevice::current()->isPaused());
    EXPECT_EQ(GameConfig::SoundOn, soundOn) << "the player's own sound settings are left alone";
    EXPECT_EQ(GameConfig::MusicOn, musicOn);
    h.step(120);
    EXPECT_TRUE(GameConfig::GamePaused) << "coming back, the game waits for the player";
    EXPECT_EQ(pauseState(), PauseUiState::Open);

    // Resuming leads to the overlay, and the finger on it to play at full speed, as after any pause.
    tap("PauseUI/Panel/Resume");
    EXPECT_FALSE(GameConfig::GamePaused);
    h.run(GameUI::kPauseSlideTime + 0.1);
    // The menu has slid out by now and no longer catches touches, so this one lands on the overlay
    // and sets the clock back to 1.
    h.touch({300, 900});
    h.step(2);
    EXPECT_EQ(h.engine().time().timeScale(), 1);
    EXPECT_FALSE(GameConfig::SlowMo);
    EXPECT_FALSE(GameConfig::GamePaused);
    TearDown();
  }
}

TEST_F(GameUITest, LosingTheFocusWithThePauseMenuOpenOrTheLevelOverChangesNothing) {
  tap("PauseButton");
  h.run(GameUI::kPauseSlideTime + 0.1);
  ASSERT_EQ(pauseState(), PauseUiState::Open);
  // The menu is already open, so this must not pause a second time.
  h.engine().application().report(Application::Change::FocusLost);
  EXPECT_EQ(pauseState(), PauseUiState::Open);
  EXPECT_TRUE(GameConfig::GamePaused);
  // One resume brings the menu down: a second pause was not stacked on it.
  tap("PauseUI/Panel/Resume");
  EXPECT_EQ(pauseState(), PauseUiState::Closing);
  EXPECT_FALSE(GameConfig::GamePaused);
  h.engine().application().report(Application::Change::FocusGained);

  h.run(GameUI::kPauseSlideTime + 0.1);
  // A level that is over has nothing to pause, so losing the focus must leave the menu down.
  GameConfig::GameOver = true;
  h.engine().application().report(Application::Change::FocusLost);
  EXPECT_NE(pauseState(), PauseUiState::Open);
  EXPECT_FALSE(GameConfig::GamePaused);
}

TEST_F(GameUITest, EveryLocalisedPictureOfTheHudFollowsTheLanguage) {
  // The end screen opens in the language chosen before it.
  GameConfig::CurrentLanguage = 1;
  GameConfig::GameOver = true;
  GUIManager::Instance().GameEnd(true);
  h.step();
  // Inactive pictures are included, so the check that each has its three sprites also covers those
  // not on screen.
  const std::vector<LocalizedSprite*> pictures = hud->findAllInSubtree<LocalizedSprite>(true);
  std::vector<std::string> names;
  for (LocalizedSprite* p : pictures) names.push_back(p->object().name());
  EXPECT_NE(std::find(names.begin(), names.end(), "Super!"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "GameOver"), names.end());
  for (LocalizedSprite* p : pictures) {
    ASSERT_TRUE(p->EnglishSprite && p->TamilSprite && p->HindiSprite) << p->object().name();
    // Just the pictures on screen are compared, as hidden ones need not have followed the language
    // yet.
    if (p->object().isActiveInTree()) {
      EXPECT_EQ(p->sprite, p->TamilSprite) << p->object().name();
    }
  }
  // Starting from language 1, each value in this order differs from the one before, so a picture
  // that ignored the event would show the wrong sprite.
  for (int language : {2, 0, 1}) {
    SCOPED_TRACE(language);
    GameConfig::CurrentLanguage = language;
    // Writing the language number does not tell the pictures; the event makes them choose their
    // sprite again.
    Events::instance().Raise(LanguageChangeEvent{});
    for (LocalizedSprite* p : pictures) {
      if (!p->object().isActiveInTree()) continue;
      const auto& wanted = language == 0 ? p->EnglishSprite : language == 1 ? p->TamilSprite : p->HindiSprite;
      EXPECT_EQ(p->sprite, wanted) << p->object().name();
    }
  }
  EXPECT_EQ(h.warnings(), 0) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
}

}  // namespace
}  // namespace bw
