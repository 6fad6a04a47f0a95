/*
 * Checks the manager that sits on a level's main camera: what it resets and builds on creation,
 * how a finger on the screen starts play and lifting it stops time, how pausing ducks the music,
 * and how actors are marked once they enter the view. The tests share one path: makeManager places
 * a hero if wanted and builds the rig, then touch, release and step drive the manager frame by
 * frame. Results are read from the static GameConfig flags, the engine's time scale and, for the
 * music, from rendered audio. GamePaused and SlowMo are separate flags and can both be set at
 * once.
 */
#include "gameplay/GameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "audio/AudioControl.h"
#include "audio/AudioProbe.h"
#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "hud/GUIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Analytics.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/ui/UiEvents.h"
#include "support/Harness.h"
#include "support/LevelRig.h"

namespace bw {
namespace {

// The pitch of the level music. Levels are measured at this frequency, apart from the 880 Hz
// effect used in the pause test.
constexpr double kLevelHz = 550;

// A level's main camera with the manager, its view trigger and the letterbox, over the game's own
// templates, and a hero to watch.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::SoundOn = true;
    GameConfig::MusicOn = true;
    Engine::current().resources().setRoots({BW_CONTENT_DIR});
  }

  // The hero goes in before the rig, and the clip is set after creation but before the first step,
  // the frame in which the music starts. Without a hero, hero_ stays null.
  GameManager& makeManager(bool withHero = true) {
    if (withHero) {
      SceneObject& root = h.make("Hero Root");
      SceneObject& hero = h.engine().createObject("Hero", &root);
      hero.setTag("Player");
      hero.transform().setPosition({0, -5, 0});
      hero_ = &hero.addComponent<ArchetypePlayer>();
    }
    GameManager& manager = test::makeLevelRig(h);
    manager.clip = music;
    return manager;
  }

  DoubleAudioSource* fader(GameManager& m) { return m.AudioController->doubleAudioSource(); }

  test::Harness h;
  std::shared_ptr<AudioClip> music = test::sineClip(3, kLevelHz, "level");
  ArchetypePlayer* hero_ = nullptr;
};

TEST_F(GameManagerTest, CreationResetsTheLevelAndBuildsItsFurniture) {
  // Leftovers of an earlier level, set on purpose so that the reset is visible. No frame is
  // stepped in this test: all that it checks must be done by creation alone.
  GameConfig::GameOver = true;
  GameConfig::VillagersSaved = 4;
  GameManager& m = makeManager();
  EXPECT_FALSE(GameConfig::GameOver);
  EXPECT_EQ(GameConfig::VillagersSaved, 0);
  EXPECT_TRUE(GameConfig::GamePaused) << "the level waits for the first touch";

  SceneObject* border = h.engine().find("Border Camera");
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->transform().position(), (Vector3{1000, 1000, 0}));
  EXPECT_EQ(m.object().component<Letterbox>()->borderCamera.get(), border->component<Camera>());

  ASSERT_NE(m.AudioController, nullptr);
  EXPECT_TRUE(m.AudioController->object().hasTag(AudioControl::kTag));
  EXPECT_NE(h.engine().find("EventSystem"), nullptr);
  EXPECT_NE(h.engine().system<UiEvents>(), nullptr) << "touches reach the HUD";
}

TEST_F(GameManagerTest, ASceneWithItsOwnEventSystemKeepsIt) {
  h.make("EventSystem");
  makeManager();
  int count = 0;
  h.engine().visitAll(true, [&](const SceneObject& o) {
    count += o.name() == "EventSystem";
    return true;
  });
  EXPECT_EQ(count, 1);
}

TEST_F(GameManagerTest, LeavingTheLevelInSlowMotionLetsTimeRunAgain) {
  GameManager& m = makeManager();
  h.step();
  // No finger is down, so the first frame has already stopped time. The time scale belongs to the
  // engine and outlives the manager; if it were left at 0, whatever came next would stand still.
  ASSERT_EQ(h.engine().time().timeScale(), 0);
  h.engine().destroy(&m.object());
  h.step();
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

// Makes the sound player first, as if an earlier level had left it running. The manager must pick
// up that same object, and there must still be only one with the tag.
TEST_F(GameManagerTest, TheRunsSoundPlayerIsReusedNotDoubled) {
  AudioControl* before = AudioControl::FindOrCreate();
  ASSERT_NE(before, nullptr);
  GameManager& m = makeManager();
  EXPECT_EQ(m.AudioController.get(), before);
  EXPECT_EQ(h.engine().findAllWithTag(AudioControl::kTag).size(), 1u);
}

TEST_F(GameManagerTest, TheLevelStartIsReportedWithTheSceneAndItsPlayCount) {
  struct Case {
    std::string scene;
    int playCount;
  };
  for (const Case& c : {Case{"", 0}, Case{"Level1.1", 1}, Case{"Level2.2", 3}}) {
    SCOPED_TRACE(c.scene);
    Analytics::clear();
    GameConfig::CurrentScene = c.scene;
    // Scene and play count are set before the manager is made, because the event is sent during
    // creation.
    GameConfig::LevelPlayCount = c.playCount;
    GameManager& m = makeManager(false);
    ASSERT_EQ(Analytics::sent().size(), 1u);
    const AnalyticsEvent& e = Analytics::sent()[0];
    EXPECT_EQ(e.name, "levelStart");
    ASSERT_EQ(e.values.size(), 2u);
    // std::get throws if the value holds another type, and at throws if the key is absent, so
    // these lines also check the event's keys and types.
    EXPECT_EQ(std::get<std::string>(e.values.at("level")), c.scene);
    EXPECT_EQ(std::get<int>(e.values.at("playCount")), c.playCount);
    // Removes this round's manager before the next is made, so that rounds do not pile up in one
    // engine.
    h.engine().destroy(&m.object());
    h.step();
  }
}

TEST_F(GameManagerTest, TheFirstFrameStartsTheMusicAndFindsTheHero) {
  GameConfig::GlobalVolume = 0.8f;
  GameManager& m = makeManager();
  GameConfig::GlobalVolume = 0.8f;  // the saved settings were read on creation
  // A finger is down before the first frame, so play starts and time runs; without it the level
  // would go into slow motion.
  h.touch({540, 400});
  h.step();
  EXPECT_EQ(m.playerArchetype(), hero_);
  EXPECT_EQ(m.player(), &hero_->object());
  AudioSource* playing = fader(m)->CurrentSource();
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->clip(), music);
  EXPECT_TRUE(playing->loop());
  // Long enough for the fade-in to finish, after which the source plays at the global volume.
  h.run(1.2);
  EXPECT_NEAR(playing->volume(), 0.8f, 1e-4);
}

TEST_F(GameManagerTest, PlayRunsWhileAFingerIsDownAndLiftingItStopsTime) {
  GameManager& m = makeManager();
  h.touch({540, 400});
  h.step();
  EXPECT_FALSE(GameConfig::GamePaused) << "the first touch starts play";
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 1);

  h.release();
  h.step();
  EXPECT_TRUE(GameConfig::SlowMo);
  EXPECT_TRUE(m.slowMoOn());
  EXPECT_EQ(h.engine().time().timeScale(), 0);
  EXPECT_FALSE(GameConfig::GamePaused);

  // Only the overlay brings play back; a touch elsewhere changes nothing.
  h.touch({100, 1500});
  h.step(10);
  EXPECT_TRUE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 0);

  m.HideSlowMo();
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_FALSE(m.slowMoOn());
  EXPECT_EQ(h.engine().time().timeScale(), 1);
  // The finger from the touch above is still down, so this frame finds no reason to stop time
  // again.
  h.step();
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

// Slow motion sets in although play has never begun, so both flags are set here. After a finger is
// lifted during play, only SlowMo is.
TEST_F(GameManagerTest, ALevelStartedWithoutAFingerWaitsInSlowMotion) {
  makeManager();
  h.step();
  EXPECT_TRUE(GameConfig::SlowMo);
  EXPECT_TRUE(GameConfig::GamePaused) << "still before the first touch of play";
  EXPECT_EQ(h.engine().time().timeScale(), 0);
}

TEST_F(GameManagerTest, AnEndedLevelIgnoresTheFingerAndSlowMotionIsRefused) {
  GameManager& m = makeManager();
  h.touch({540, 400});
  h.step();
  // Set after the manager is made, since creation clears it. Both ways into slow motion are then
  // tried: lifting the finger and calling SlowMo directly.
  GameConfig::GameOver = true;
  h.release();
  h.step();
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 1) << "the end screen and the fall play on";
  m.SlowMo();
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_FALSE(m.slowMoOn());
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

TEST_F(GameManagerTest, AKilledHeroIsNoLongerWatched) {
  makeManager();
  h.touch({540, 400});
  h.step();
  // Marked while the finger is still down, so the release that follows is the first change the
  // manager could react to.
  hero_->Killed = true;
  h.release();
  h.step();
  EXPECT_FALSE(GameConfig::SlowMo);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

// The finger is only followed for a hero. With none, time keeps running at 1 and GamePaused keeps
// its starting value even when the screen is touched.
TEST_F(GameManagerTest, WithoutAHeroTouchesNeitherStartNorStopPlay) {
  makeManager(/*withHero=*/false);
  h.step();
  EXPECT_FALSE(GameConfig::SlowMo);
  h.touch({540, 400});
  h.step();
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_EQ(h.engine().time().timeScale(), 1);
}

// The level music plays on the cross-fading player; right after a pitched effect the controller's
// older answer for "the music player" is that effect's source, which the pause must leave alone.
TEST_F(GameManagerTest, PauseHalvesTheMusicReallyHeardAndResumeRestoresIt) {
  GameManager& m = makeManager();
  h.touch({540, 400});
  // Lets the fade-in end, so that the volume read later is steady and halving it gives an exact
  // figure.
  h.run(1.2);
  h.release();
  h.step();
  ASSERT_TRUE(m.slowMoOn());
  Events::instance().Raise(
      SoundEvent(std::string(), SoundEvent::SoundType::SFX, test::sineClip(0.3, 880, "star"), 1, 1.2f, false));
  AudioControl& audio = *m.AudioController;
  AudioSource* heard = audio.CurrentMusicSource();
  ASSERT_EQ(heard, fader(m)->CurrentSource());
  // The premise of the test: the two answers must differ here, or ducking the wrong source would
  // go unnoticed.
  ASSERT_NE(audio.WhichMusicPlayer(), heard);
  // The 0.3 s effect is over by then, leaving only the music in the measurement.
  h.run(0.5);
  const int rate = AudioDevice::current()->sampleRate();
  const double full = test::toneLevel(test::renderFrames(h, 6), kLevelHz, rate);
  // Later levels are divided by this one, so it must be well above silence. It is measured with
  // the time scale at 0, which shows that the music plays on in slow motion.
  ASSERT_GT(full, 0.05);
  const float volume = heard->volume();

  m.Pause();
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_TRUE(GameConfig::SlowMo) << "pausing leaves slow motion as it was";
  EXPECT_EQ(h.engine().time().timeScale(), 0);
  EXPECT_FLOAT_EQ(heard->volume(), volume / 2);
  EXPECT_NEAR(test::toneLevel(test::renderFrames(h, 6), kLevelHz, rate) / full, 0.5, 0.05);
  // Halving again would leave a quarter of the volume.
  m.Pause();
  EXPECT_FLOAT_EQ(heard->volume(), volume / 2) << "a second press does not duck it further";

  SceneObject& controls = h.make("Level Controls");
  // UnPause is a routine and needs a behaviour to run on; this empty one serves. The checks follow
  // without a step, so the music must be restored in the part that runs as soon as the routine
  // starts.
  struct Controls : Behaviour {};
  Controls& c = controls.addComponent<Controls>();
  c.startRoutine(m.UnPause());
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_TRUE(GameConfig::SlowMo) << "resuming goes back to slow motion, not to play";
  EXPECT_FLOAT_EQ(heard->volume(), volume);
  EXPECT_NEAR(test::toneLevel(test::renderFrames(h, 6), kLevelHz, rate) / full, 1, 0.05);
  c.startRoutine(m.UnPause());
  EXPECT_FLOAT_EQ(heard->volume(), volume) << "nothing was ducked, nothing is raised";
}

// The spheres have a radius of 0.5: at y 12 they reach down to 11.5 and are still outside the view
// trigger, at 9 they span 8.5 to 9.5 and touch it, and at 14 they are out again. The rock has no
// ArchetypeMove, so the trigger also meets a collider with nothing to mark.
TEST_F(GameManagerTest, AnActorEnteringTheViewIsSeenOnceAndStaysSeen) {
  makeManager(/*withHero=*/false);
  SceneObject& fly = h.make("Fly");
  fly.transform().setPosition({0, 12, 0});
  fly.addComponent<SphereCollider>(0.5f);
  ArchetypeMove& move = fly.addComponent<ArchetypeMove>();
  move.DontAutoDestroy = true;
  move.MoveEnabled = false;
  SceneObject& rock = h.make("Rock");
  rock.transform().setPosition({0, 12, 0});
  rock.addComponent<SphereCollider>(0.5f);
  h.step();
  EXPECT_FALSE(move.IsInView);
  fly.transform().setPosition({0, 9, 0});
  rock.transform().setPosition({0, 9, 0});
  h.step();
  EXPECT_TRUE(move.IsInView);
  fly.transform().setPosition({0, 14, 0});
  h.step(3);
  EXPECT_TRUE(move.IsInView) << "leaving changes nothing";
}

// A level whose file lists the camera, with its game manager, before the hero: the HUD is set up
// on creation with the hero's step count all the same, so a meter fills in that many pickups.
TEST(GameManagerOrder, AHeroListedAfterTheCameraIsFoundWhenTheHudIsSetUp) {
  test::Harness h;
  // This test has no fixture, so it restores the static state itself, here and again at the end.
  GameConfig::RestoreStartValuesForTesting();
  GUIManager::ResetForTesting();
  // Two content roots: the test's own fixture folder, and the game's content for the rest.
  Content::install(h.engine(), {std::string(BW_SOURCE_DIR) + "/tests/fixtures/order", BW_CONTENT_DIR});
  ASSERT_TRUE(h.engine().scenes().load("CameraBeforeHero"));
  h.step(2);
  ASSERT_NE(h.engine().find("GameUI"), nullptr);
  EXPECT_EQ(GUIManager::Instance().steps(), 5);
  EXPECT_EQ(h.warnings(), 0);
  GUIManager::ResetForTesting();
  GameConfig::RestoreStartValuesForTesting();
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
