/*
 * Tests how the hero gains and loses power-up levels, takes hits, dies and wins. The fixture
 * builds a small level, and the tests drive the hero by raising events on the bus or by calling
 * BeginPlayerHit. Reactions to events are checked right after Raise, while a hit plays out over
 * frames and is sampled at game-clock times measured from its start. Results are read from
 * GameConfig, the hero's fields and sprite colour, the logged sound clips and the analytics
 * events. GameConfig, Events, Analytics and Comfort are reached as global state, so a value set
 * through them is not confined to the hero under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioControl.h"
#include "audio/AudioProbe.h"
#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/SpellEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Resources.h"
#include "platform/io/Analytics.h"
#include "platform/io/Comfort.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "spells/PowerUpUnderlay.h"
#include "support/Harness.h"
#include "support/LevelRig.h"

namespace bw {
namespace {

// Effects asked for on the bus, as the sound player would get them.
struct SoundLog : Behaviour {
  // In the order the events arrive, so a test can check both how many sounds were asked for and
  // which came first.
  std::vector<std::shared_ptr<AudioClip>> clips;
  void OnSoundEvent(const SoundEvent& e) { clips.push_back(e.SoundClip); }
  // Pairs with the removal in onDestroy; without it the bus would keep a pointer to a destroyed
  // log.
  void onCreate() override { Events::instance().AddListener<&SoundLog::OnSoundEvent>(this); }
  void onDestroy() override { Events::instance().RemoveListener<&SoundLog::OnSoundEvent>(this); }
};

// Scans the whole list without stopping, so the latest match wins; null means no level end has
// been sent. Fetch it again after each new end, since the pointer refers to an entry in the
// analytics list.
const AnalyticsEvent* lastLevelEnd() {
  const AnalyticsEvent* found = nullptr;
  for (const AnalyticsEvent& e : Analytics::sent())
    if (e.name == "levelEnd") found = &e;
  return found;
}

// Adds each comparison as 0 or 1. Tests use the count where a second report would look just like
// the first through lastLevelEnd.
int levelEndCount() {
  int n = 0;
  for (const AnalyticsEvent& e : Analytics::sent()) n += e.name == "levelEnd";
  return n;
}

// A hero in a level with its game manager on the main camera, the game's ring template and
// sound player.
class HeroHitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The content roots must be set before the hero is made, because the hero loads its ring
    // template on creation.
    Engine::current().resources().setRoots({BW_CONTENT_DIR});
    manager = &test::makeLevelRig(h, false);
    manager->clip = test::sineClip(3, 550, "level");
    sounds = &h.make("Sounds").addComponent<SoundLog>();
    hero = &makeHero();
    // A finger stays down, so that the game manager keeps time running.
    h.touch({540, 400});
  }

  // Puts the hero under a root of its own, since the fatal fall moves the root. A test can call
  // this again for a fresh hero once the previous one has been switched off by the end of a level.
  ArchetypePlayer& makeHero() {
    SceneObject& root = h.make("Hero Root");
    SceneObject& o = h.engine().createObject("Hero", &root);
    o.setTag("Player");
    o.transform().setPosition({0, -5, 0});
    o.addComponent<SpriteRenderer>();
    ArchetypePlayer& p = o.addComponent<ArchetypePlayer>();
    p.ObstacleSound = obstacle;
    p.WinClip = test::sineClip(1, 700, "win");
    p.DeathClip = test::sineClip(1, 300, "death");
    return p;
  }

  // Goes through the bus, so it reaches the hero only while the hero is active and listening.
  void gain(Spells s) { Events::instance().Raise(SpellEvent(s, true)); }
  void lose(Spells s) { Events::instance().Raise(SpellEvent(s, false)); }
  Color tint() const { return hero->object().component<SpriteRenderer>()->color; }
  // ringIndex is -1 when no ring shows, so adding one gives the number of rings: index 1 means
  // two.
  int rings() const { return hero->object().findInSubtree<PowerUpUnderlay>()->ringIndex() + 1; }
  // Steps to `seconds` after the moment `since` of the game clock.
  void runTo(double since, double seconds) {
    // Stops at the first frame that reaches the time. The 1e-6 slack keeps rounding in the summed
    // frame times from costing an extra frame, and the guard ends the loop if the clock stands
    // still. As times count from a fixed start, errors do not add up over successive calls.
    for (int guard = 0; guard < 10000 && h.engine().time().time() - since < seconds - 1e-6; ++guard) h.step();
  }

  // Declared first so that it is destroyed last; the raw pointers below do not own what they point
  // to.
  test::Harness h;
  GameManager* manager = nullptr;
  ArchetypePlayer* hero = nullptr;
  SoundLog* sounds = nullptr;
  // Kept by the fixture so that a test can check that the very same clip was asked for, by
  // comparing pointers.
  std::shared_ptr<AudioClip> obstacle = test::sineClip(0.2, 200, "obstacle");
};

TEST_F(HeroHitsTest, PointsGoToTheScore) {
  GameConfig::Score = 10;
  Events::instance().Raise(ScoreEvent(25));
  Events::instance().Raise(ScoreEvent(5));
  EXPECT_EQ(GameConfig::Score, 40);
}

// Each level halves the interval, 0.5 to 0.25 to 0.125, and each loss doubles it again. Rings do
// not follow a lost level, because BeginPlayerHit is what takes a ring.
TEST_F(HeroHitsTest, SpeedLevelsHalveTheIntervalAndComeBackOneByOne) {
  gain(Spells::SpeedShoot);
  gain(Spells::SpeedShoot);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.125f);
  EXPECT_EQ(rings(), 2);
  EXPECT_TRUE(hero->PoweredUp());
  lose(Spells::SpeedShoot);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.25f);
  lose(Spells::SpeedShoot);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.5f);
  EXPECT_FALSE(hero->PoweredUp());
  EXPECT_EQ(rings(), 2) << "losing a level leaves the rings to the hit";
}

TEST_F(HeroHitsTest, BigShotLevelsGrowTheBubblesAndTheLastLossRestoresThem) {
  // Strength is copied from BubbleInitialStrength when the hero is created, so changing the
  // initial value afterwards means setting both.
  hero->BubbleInitialStrength = 2;
  hero->Strength = 2;
  gain(Spells::BigShoot);
  gain(Spells::BigShoot);
  EXPECT_EQ(hero->Strength, 4);
  EXPECT_EQ(hero->levelsOf(Spells::BigShoot), 2);
  lose(Spells::BigShoot);
  EXPECT_EQ(hero->Strength, 3);
  // Changed meanwhile by something else: the last level's loss restores, it does not subtract.
  hero->Strength = 9;
  // Taking one level off 9 would leave 8; the expected 2 is the initial strength.
  lose(Spells::BigShoot);
  EXPECT_EQ(hero->Strength, 2);
  EXPECT_EQ(hero->levelsOf(Spells::BigShoot), 0);
  EXPECT_FALSE(hero->PoweredUp());
}

TEST_F(HeroHitsTest, ScatterLevelsWidenTheFanAndTheRingsFollowTheSpellsColour) {
  gain(Spells::ScatterShoot);
  gain(Spells::ScatterShoot);
  EXPECT_EQ(hero->levelsOf(Spells::ScatterShoot), 2);
  EXPECT_EQ(hero->SpellsType, Spells::ScatterShoot);
  PowerUpUnderlay& underlay = *hero->object().findInSubtree<PowerUpUnderlay>();
  // The ring set shown depends on the spell, so this checks the colour apart from the number of
  // rings.
  EXPECT_TRUE(underlay.YellowSpellParent->isActive());
  EXPECT_EQ(rings(), 2);
  lose(Spells::ScatterShoot);
  lose(Spells::ScatterShoot);
  EXPECT_EQ(hero->levelsOf(Spells::ScatterShoot), 0);
  EXPECT_FALSE(hero->PoweredUp());
}

TEST_F(HeroHitsTest, AFullMeterShowsTheBannerWithoutEndingAPause) {
  struct Case {
    bool pausedBefore;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.pausedBefore);
    GameConfig::GamePaused = c.pausedBefore;
    // Starts from a value other than the expected 15, and is set anew each round because the round
    // before left 15 behind.
    GameConfig::GameSpeedModifier = 3;
    gain(Spells::SpeedShoot);
    EXPECT_EQ(GameConfig::GamePaused, c.pausedBefore);
    EXPECT_EQ(GameConfig::GameSpeedModifier, 15);
  }
}

TEST_F(HeroHitsTest, AHitWhilePoweredUpTakesARingBlinksThenALevel) {
  gain(Spells::SpeedShoot);
  gain(Spells::SpeedShoot);
  const double start = h.engine().time().time();
  hero->BeginPlayerHit(false, "");
  EXPECT_EQ(rings(), 1) << "a ring goes at once";
  EXPECT_TRUE(hero->LifeLossRunning);
  // Four blinks of red, then clear, a tenth of a second each.
  const Color red{1, 0, 0, 1};
  for (int blink = 0; blink < 4; ++blink) {
    SCOPED_TRACE(blink);
    runTo(start, blink * 0.2 + 0.05);
    EXPECT_EQ(tint(), red);
    runTo(start, blink * 0.2 + 0.15);
    EXPECT_EQ(tint(), Color::clear());
  }
  runTo(start, 0.78);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.125f) << "the level goes at the end of the last blink";
  runTo(start, 0.82);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.25f);
  EXPECT_EQ(tint(), Color::white());
  EXPECT_FALSE(hero->LifeLossRunning);
  EXPECT_FALSE(hero->Killed);
  EXPECT_FALSE(GameConfig::GameOver);
  EXPECT_TRUE(hero->PoweredUp());
  EXPECT_TRUE(hero->object().isActive());
}

// With reduced motion the hit blinks at the same times and the level goes at the same moment, but
// the hero blushes pale red and dims instead of flashing red and vanishing.
TEST_F(HeroHitsTest, WithReducedMotionAHitBlinksSoftlyOnTheSameBeat) {
  struct Case {
    const char* name;
    bool reduced;
    Color tint, gap;
  };
  for (const Case& c : {Case{"full motion", false, {1, 0, 0, 1}, Color::clear()},
                        Case{"reduced motion", true, {1, 0.65f, 0.65f, 1}, {1, 1, 1, 0.6f}}}) {
    SCOPED_TRACE(c.name);
    Comfort::setReducedMotion(c.reduced);
    // Two levels each round, so that the one hit always has a level to take and the hero is not
    // left without power-ups.
    gain(Spells::SpeedShoot);
    gain(Spells::SpeedShoot);
    const double start = h.engine().time().time();
    hero->BeginPlayerHit(false, "");
    for (int blink = 0; blink < 4; ++blink) {
      SCOPED_TRACE(blink);
      runTo(start, blink * 0.2 + 0.05);
      EXPECT_EQ(tint(), c.tint);
      runTo(start, blink * 0.2 + 0.15);
      EXPECT_EQ(tint(), c.gap);
      if (c.reduced) {
        EXPECT_GE(tint().a, 0.5f) << "the hero never vanishes";
      }
    }
    runTo(start, 0.78);
    EXPECT_TRUE(hero->LifeLossRunning) << "the hit still runs in its last blink";
    runTo(start, 0.82);
    EXPECT_EQ(tint(), Color::white());
    EXPECT_FALSE(hero->LifeLossRunning) << "and is over when it ends";
    // Puts a clear second between the rounds, so the next hit starts with none running.
    h.run(1);
  }
  // The setting is global and would carry over into later tests.
  Comfort::reset();
}

// Speed is gained last and so is lost first, leaving the big shot for the second hit. Each hit
// runs for a full second, longer than its 0.8 s of blinking, so the two do not overlap.
TEST_F(HeroHitsTest, HitsTakeTheLatestSpellFirstThenWhatIsStillHeld) {
  gain(Spells::BigShoot);
  gain(Spells::SpeedShoot);
  hero->BeginPlayerHit(false, "");
  h.run(1);
  EXPECT_EQ(hero->levelsOf(Spells::SpeedShoot), 0);
  EXPECT_EQ(hero->levelsOf(Spells::BigShoot), 1);
  EXPECT_TRUE(hero->PoweredUp()) << "the big shot is still held";
  hero->BeginPlayerHit(false, "");
  h.run(1);
  EXPECT_EQ(hero->levelsOf(Spells::BigShoot), 0);
  EXPECT_FALSE(hero->PoweredUp());
  EXPECT_EQ(hero->Strength, hero->BubbleInitialStrength);
  EXPECT_EQ(rings(), 0);
}

TEST_F(HeroHitsTest, TwoOverlappingHitsEachTakeALevel) {
  gain(Spells::SpeedShoot);
  gain(Spells::SpeedShoot);
  hero->BeginPlayerHit(false, "");
  // Three frames are far less than 0.8 s, so the second hit starts while the first still blinks.
  // The 1.2 s that follow cover the end of both, and the interval goes from 0.125 back to 0.5.
  h.step(3);
  hero->BeginPlayerHit(false, "");
  h.run(1.2);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.5f);
  EXPECT_FALSE(hero->PoweredUp());
  EXPECT_FALSE(hero->LifeLossRunning);
}

// The blinks end at 0.8 s, where the game is over and the obstacle sound is asked for. The fall
// then lasts a second, and the loss is reported one frame after 1.8 s. Samples are taken on either
// side of each of these moments.
TEST_F(HeroHitsTest, AFatalHitFallsSoundsAndReportsTheLossASecondLater) {
  GameConfig::CurrentScene = "Level1.1";
  GameConfig::DictLostCount["Level1.1"] = 4;
  // Set directly, without a spell, so that the final 0.5 shows that the end of the level restores
  // the interval.
  GameConfig::NumBubblesInterval = 0.125f;
  SceneObject& root = *hero->object().parent();
  const double start = h.engine().time().time();
  // The reported time counts from the scene load, not from the hit, so this offset is added to the
  // expected value.
  const double sinceLoad = h.engine().time().timeSinceSceneLoad();
  hero->Killed = true;  // as an actor does before it starts the sequence
  hero->BeginPlayerHit(true, "Fly 3");
  EXPECT_TRUE(hero->LifeLossRunning);
  runTo(start, 0.78);
  EXPECT_FALSE(GameConfig::GameOver);
  EXPECT_TRUE(sounds->clips.empty());
  runTo(start, 0.84);
  EXPECT_TRUE(GameConfig::GameOver);
  ASSERT_EQ(sounds->clips.size(), 1u);
  EXPECT_EQ(sounds->clips[0], obstacle);
  // Measured from 0.84 to 1.34 s, so half a second of DieSpeed; the tolerance allows for whole
  // frames. The root is measured because it carries the hero down.
  const float fallStart = root.transform().position().y;
  runTo(start, 1.34);
  EXPECT_NEAR(fallStart - root.transform().position().y, hero->DieSpeed * 0.5f, 0.3f) << "the hero slides away";
  EXPECT_EQ(lastLevelEnd(), nullptr);
  runTo(start, 1.86);
  const AnalyticsEvent* end = lastLevelEnd();
  ASSERT_NE(end, nullptr);
  // finishedLevel, killerName, level, time, lostCount and wonCount.
  EXPECT_EQ(end->values.size(), 6u);
  EXPECT_FALSE(std::get<bool>(end->values.at("finishedLevel")));
  EXPECT_EQ(std::get<std::string>(end->values.at("killerName")), "Fly 3");
  EXPECT_EQ(std::get<std::string>(end->values.at("level")), "Level1.1");
  // Blinks, fall, and the frame a killed hero waits before it dies.
  EXPECT_NEAR(std::get<float>(end->values.at("time")), sinceLoad + 1.8 + test::Harness::kFrame, 1e-3);
  EXPECT_EQ(std::get<int>(end->values.at("lostCount")), 5);
  EXPECT_EQ(std::get<int>(end->values.at("wonCount")), 0);
  // Uses count because operator[] would itself create the missing entry.
  EXPECT_EQ(GameConfig::DictWonCount.count("Level1.1"), 0u) << "reporting creates no win entry";
  EXPECT_FALSE(hero->object().isActive());
  EXPECT_FALSE(GameConfig::GameWon);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.5f);
}

TEST_F(HeroHitsTest, WinsOfASceneCountFromOneAndTheMusicFallsSilent) {
  GameConfig::CurrentScene = "Level1.1";
  // Lets the manager start the level music, so that the silence checked later is a real change.
  h.step();
  ASSERT_EQ(manager->AudioController->doubleAudioSource()->CurrentSource()->clip(), manager->clip);
  for (int win = 1; win <= 2; ++win) {
    SCOPED_TRACE(win);
    // The first win switched its hero off, and an inactive hero no longer listens. The new one
    // alone takes the second 500 points, which is why the total is 1000.
    if (win == 2) hero = &makeHero();
    // Brings the interval to 0.25, so the 0.5 expected below shows a reset.
    gain(Spells::SpeedShoot);
    Events::instance().Raise(ScoreEvent(500));
    Events::instance().Raise(GameEndEvent(true, ""));
    const AnalyticsEvent* end = lastLevelEnd();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->values.size(), 5u) << "no killer on a win";
    EXPECT_TRUE(std::get<bool>(end->values.at("finishedLevel")));
    EXPECT_EQ(std::get<int>(end->values.at("wonCount")), win);
    EXPECT_EQ(std::get<int>(end->values.at("lostCount")), 0);
    EXPECT_TRUE(GameConfig::GameWon);
    EXPECT_TRUE(hero->WonGame);
    EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.5f);
    EXPECT_FALSE(hero->object().isActive());
    // The second request of the same frame wins: no clip, neither the level music nor the win.
    EXPECT_EQ(manager->AudioController->doubleAudioSource()->CurrentSource()->clip(), nullptr);
  }
  EXPECT_EQ(GameConfig::Score, 1000);
  EXPECT_EQ(levelEndCount(), 2);
}

// With no scene name set, the two counts are left out, so a loss carries four values instead of
// six, and no entry is made in DictLostCount.
TEST_F(HeroHitsTest, WithoutALevelLoaderTheEndCarriesNoCounts) {
  Events::instance().Raise(GameEndEvent(false, "Rock"));
  const AnalyticsEvent* end = lastLevelEnd();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->values.size(), 4u);
  EXPECT_EQ(end->values.count("wonCount"), 0u);
  EXPECT_EQ(std::get<std::string>(end->values.at("level")), "");
  EXPECT_TRUE(GameConfig::DictLostCount.empty());
}

TEST_F(HeroHitsTest, AWinDuringTheFatalFallGivesNoSecondEnd) {
  hero->Killed = true;
  hero->BeginPlayerHit(true, "Boss");
  // 1.2 s is after the blinks end at 0.8 s but before the report at about 1.8 s, so the win
  // arrives in the middle of the fall.
  h.run(1.2);
  ASSERT_TRUE(GameConfig::GameOver);
  Events::instance().Raise(GameEndEvent(true, ""));
  EXPECT_EQ(levelEndCount(), 0) << "the loss already on its way stands";
  EXPECT_TRUE(hero->object().isActive());
  h.run(1);
  EXPECT_EQ(levelEndCount(), 1);
  EXPECT_FALSE(std::get<bool>(lastLevelEnd()->values.at("finishedLevel")));
  EXPECT_FALSE(GameConfig::GameWon);
  // Once the loss has been reported the hero is inactive, so a late win adds no second report.
  Events::instance().Raise(GameEndEvent(true, ""));
  EXPECT_EQ(levelEndCount(), 1);
}

// Scenes put the hero before the camera, so the HUD finds its meter steps when the game manager
// binds it; the hero finds the manager when the level ends.
TEST(HeroBeforeTheCamera, TheLevelEndStillSilencesTheMusic) {
  test::Harness h;
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  SceneObject& root = h.make("Hero Root");
  SceneObject& o = h.engine().createObject("Hero", &root);
  o.setTag("Player");
  ArchetypePlayer& hero = o.addComponent<ArchetypePlayer>();
  SceneObject& cam = h.make("Main Camera");
  Camera& camera = cam.addComponent<Camera>();
  camera.main = true;
  cam.addComponent<Letterbox>();
  GameManager& manager = cam.addComponent<GameManager>();
  manager.clip = test::sineClip(3, 550, "level");
  h.touch({540, 400});
  h.step();
  DoubleAudioSource& fader = *manager.AudioController->doubleAudioSource();
  // Makes sure the music is playing first; otherwise the null clip below would prove nothing.
  ASSERT_EQ(fader.CurrentSource()->clip(), manager.clip);
  Events::instance().Raise(GameEndEvent(true, ""));
  EXPECT_EQ(fader.CurrentSource()->clip(), nullptr);
  EXPECT_TRUE(hero.WonGame);
}

}  // namespace
}  // namespace bw
