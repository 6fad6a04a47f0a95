/*
 * Checks the HUD manager by what it leaves on screen: meter and pause copy heights, active flags,
 * label texts and sounds. A test builds a hero and a HUD, then calls Initialize, which takes the
 * step count from the hero and binds the parts; NewSpell then picks a meter, and AddSpellJuice
 * counts a pickup and starts its burst and fill. Fills and banners take time, so the harness runs
 * for a chosen time before they are measured.
 */
#include "hud/GUIManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hud/GameEndUI.h"
#include "hud/HudFixture.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"

namespace bw {
namespace {

class GUIManagerTest : public test::HudFixture {
 protected:
  // A level whose hero fills a meter in `steps` pickups, with its HUD bound; returns the burst a
  // pickup sends flying to its meter.
  SceneObject& startLevel(int steps) {
    // The hero has to exist before Initialize, which reads the step count from it.
    makeHero(steps);
    makeHud();
    SceneObject& burst = h.make("Burst");
    gui().Initialize();
    return burst;
  }
};

TEST_F(GUIManagerTest, InitializeBindsTheHudHidesItsPartsAndSizesOneStep) {
  makeHero(4);
  makeHud(true);
  GameConfig::Score = 37;
  h.log().clear();
  gui().Initialize();

  EXPECT_EQ(gui().steps(), 4);
  // One pickup is worth the full height divided by the hero's steps, here a quarter; the pause
  // copies have a height, and so a step, of their own.
  EXPECT_FLOAT_EQ(gui().spellSize(), kMeterHeight / 4);
  EXPECT_FLOAT_EQ(gui().pauseSpellSize(), kCopyHeight / 4);
  ASSERT_EQ(gui().SpellBars.size(), 2u);
  for (SceneObject* bar : bars) {
    EXPECT_FALSE(bar->isActive());
    EXPECT_EQ(height(bar), 0);
  }
  for (SceneObject* copy : copies) {
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(height(copy), 0);
  }
  for (const char* path : {"PauseUI", "SlowMoWrap", "SpellActivated"}) EXPECT_FALSE(part(path).isActive()) << path;
  EXPECT_FALSE(endScreen->isActive());
  EXPECT_EQ(scoreLabel->text, "37");
  EXPECT_EQ(gui().spellCount(), 0);
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(GUIManagerTest, PickupSoundsCountFromOneUntilTheMeterSwitchesOrCompletes) {
  SceneObject& burst = startLevel(3);
  // The sound number follows the current meter's pickups: 1, 2 on the first, 1 after NewSpell
  // picks the second, then 1, 2 after EmptySpells. No frame is stepped, so the sounds must be
  // raised within AddSpellJuice itself.
  gui().NewSpell(*bars[0]);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  gui().NewSpell(*bars[1]);
  gui().AddSpellJuice(Spells::BigShoot, *bars[1], burst);
  gui().EmptySpells();
  gui().AddSpellJuice(Spells::BigShoot, *bars[1], burst);
  gui().AddSpellJuice(Spells::BigShoot, *bars[1], burst);

  EXPECT_EQ(soundNames(), (std::vector<std::string>{"soap-pickup-1", "soap-pickup-2", "soap-pickup-1", "soap-pickup-1",
                                                    "soap-pickup-2"}));
  for (const auto& s : sounds) EXPECT_FLOAT_EQ(s.volume, 1.f);
}

TEST_F(GUIManagerTest, SwitchingMetersHidesTheOldOneWithoutEmptyingIt) {
  SceneObject& burst = startLevel(3);
  gui().NewSpell(*bars[0]);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  h.run(2.1);
  // One pickup of three fills a third; 2.1 s is past the end of the fill.
  ASSERT_FLOAT_EQ(height(bars[0]), kMeterHeight / 3);

  gui().NewSpell(*bars[1]);
  EXPECT_FALSE(bars[0]->isActive());
  EXPECT_TRUE(bars[1]->isActive());
  EXPECT_FLOAT_EQ(height(bars[0]), kMeterHeight / 3);
  EXPECT_EQ(gui().spellCount(), 0);
}

TEST_F(GUIManagerTest, PauseCopiesShowWholeStepsOfTheirOwnSpellOnly) {
  SceneObject& burst = startLevel(4);
  gui().NewSpell(*bars[0]);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);  // queued behind the first fill
  h.run(1.5);                                                // halfway through the first fill tween

  EXPECT_TRUE(copies[0]->isActive());
  // The copy shows the pickups taken, not the meter's moving height: two of four steps give half
  // its height while the first fill is still under way.
  EXPECT_FLOAT_EQ(height(copies[0]), 2 * kCopyHeight / 4);
  EXPECT_FALSE(copies[1]->isActive());
  EXPECT_EQ(height(copies[1]), 0);

  // The 999 must leave no trace: the copy's height is the count of 2 times the copy's own step.
  gui().UpdatePauseMenu(Spells::BigShoot, 999.f);
  EXPECT_FLOAT_EQ(height(copies[1]), 2 * kCopyHeight / 4);
}

TEST_F(GUIManagerTest, ACompletedMeterLeavesItsPauseCopyFull) {
  SceneObject& burst = startLevel(1);
  gui().NewSpell(*bars[1]);
  gui().AddSpellJuice(Spells::BigShoot, *bars[1], burst);
  h.run(2.2);

  // Completion empties the meter and its count but leaves the copy full, and the spell is reported
  // once.
  EXPECT_EQ(height(bars[1]), 0);
  EXPECT_EQ(gui().spellCount(), 0);
  EXPECT_FLOAT_EQ(height(copies[1]), kCopyHeight);
  EXPECT_EQ(spells, std::vector<Spells>{Spells::BigShoot});
}

TEST_F(GUIManagerTest, ScoreGoesThroughTheGameStateToTheLabel) {
  makeHero(3);
  makeHud();
  gui().Initialize();
  GameConfig::UpdateScore(5);
  GameConfig::UpdateScore(5);
  EXPECT_EQ(GameConfig::Score, 10);
  EXPECT_EQ(scoreLabel->text, "10");
}

TEST_F(GUIManagerTest, AStepCountOfZeroFillsAMeterInOneStep) {
  makeHero(0);
  makeHud(true);
  SceneObject& burst = h.make("Burst");
  h.log().clear();
  gui().Initialize();
  EXPECT_EQ(h.warnings(), 1) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
  // Dividing the height by 0 steps would give infinity; the step is sized as for a count of 1
  // instead, so one pickup completes the meter.
  EXPECT_TRUE(std::isfinite(gui().spellSize()));
  EXPECT_FLOAT_EQ(gui().spellSize(), kMeterHeight);

  gui().NewSpell(*bars[0]);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  h.run(2.2);
  EXPECT_EQ(spells, std::vector<Spells>{Spells::SpeedShoot});
}

TEST_F(GUIManagerTest, ALevelWithoutAHeroKeepsTheLastStepCount) {
  SceneObject& hero = makeHero(5);
  makeHud();
  gui().Initialize();
  h.engine().destroy(&hero);
  // The step lets the removal take effect, so the second Initialize finds no hero and falls back
  // on the 5 it read before.
  h.step();
  gui().Initialize();
  EXPECT_EQ(gui().steps(), 5);
  EXPECT_FLOAT_EQ(gui().spellSize(), kMeterHeight / 5);
}

TEST_F(GUIManagerTest, PauseMenuAndSlowMotionOverlayShowAndHide) {
  makeHero(3);
  makeHud();
  gui().Initialize();

  gui().ShowSloMo();
  EXPECT_TRUE(part("SlowMoWrap").isActive());
  gui().HideSloMo();
  EXPECT_FALSE(part("SlowMoWrap").isActive());

  // With the game clock stopped, the six frames of animation checked below can come only from
  // unscaled time.
  h.engine().time().setTimeScale(0);
  gui().ShowPause();
  EXPECT_TRUE(part("PauseUI").isActive());
  EXPECT_TRUE(pauseAnimator->isPlaying("ShowPause"));
  h.step(6);
  // The menu animates while the game clock stands still.
  EXPECT_NEAR(pauseAnimator->stateTime(), 6 * test::Harness::kFrame, 1e-4);

  gui().HidePause();
  EXPECT_TRUE(pauseAnimator->isPlaying("HidePause"));
  EXPECT_TRUE(part("PauseUI").isActive());
}

TEST_F(GUIManagerTest, BannerRisesInPlaysItsSoundAndLeavesOnGameTime) {
  makeHero(3);
  makeHud();
  gui().Initialize();
  SceneObject& hero = *h.engine().findWithTag("Player");
  // The banner is a routine and needs a component to run it, here the hero's. It runs up to its
  // first wait at once, so its sound is there before a frame is stepped.
  hero.component<ArchetypePlayer>()->startRoutine(gui().ShowSpellActivated());

  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "spell-activate");
  EXPECT_FLOAT_EQ(sounds[0].volume, 0.4f);
  SceneObject& banner = part("SpellActivated");
  EXPECT_TRUE(banner.isActive());

  h.run(1.2);
  EXPECT_NEAR(banner.transform().localPosition().y, 0, 1e-3);

  // Slow motion holds the banner where it is, like the rest of play.
  h.engine().time().setTimeScale(0);
  h.run(3);
  EXPECT_NEAR(banner.transform().localPosition().y, 0, 1e-3);

  h.engine().time().setTimeScale(1);
  // Only game time counts: 1.2 s before the stop and 1.3 s after it make 2.5 s, when the banner
  // has reached y 200; 0.2 s later it is inactive.
  h.run(1.3);
  EXPECT_NEAR(banner.transform().localPosition().y, 200, 1e-3);
  EXPECT_TRUE(banner.isActive());
  // Risen, it is put away rather than left resting over the top of the screen.
  h.run(0.2);
  EXPECT_FALSE(banner.isActive());
}

TEST_F(GUIManagerTest, ASecondBannerWhileTheFirstRisesIsNotPutAwayByTheFirst) {
  makeHero(3);
  makeHud();
  gui().Initialize();
  ArchetypePlayer& hero = *h.engine().findWithTag("Player")->component<ArchetypePlayer>();
  hero.startRoutine(gui().ShowSpellActivated());
  h.run(2);
  hero.startRoutine(gui().ShowSpellActivated());
  SceneObject& banner = part("SpellActivated");
  // The first banner has a lead of 2 s and ends by about 2.7 s, so its end falls within this
  // second, while the other is still coming in or resting.
  h.run(1);
  EXPECT_TRUE(banner.isActive()) << "the first banner's end leaves the second one up";
  EXPECT_NEAR(banner.transform().localPosition().y, 0, 1e-2);
  h.run(2);
  EXPECT_FALSE(banner.isActive());
}

TEST_F(GUIManagerTest, GameEndShowsTheEndScreenBeforeFillingItIn) {
  makeHero(3);
  makeHud(true);
  gui().Initialize();
  GameConfig::GameWon = false;
  gui().GameEnd(false);

  ASSERT_TRUE(endScreen->isActive());
  auto* end = endScreen->component<GameEndUI>();
  ASSERT_NE(end->headerContainer(), nullptr);
  EXPECT_TRUE(end->headerContainer()->findChild("GameOver")->isActive());
  EXPECT_FALSE(end->headerContainer()->findChild("Super!")->isActive());
}

TEST_F(GUIManagerTest, AHudWithoutItsPartsWarnsAndDoesNothing) {
  makeHero(3);
  SceneObject& bare = h.make("GameUI");
  bare.addComponent<Canvas>();
  SceneObject& burst = h.make("Burst");
  h.log().clear();
  gui().Initialize();
  EXPECT_GE(h.warnings(), 1);
  EXPECT_TRUE(h.log().contains("PauseUI"));

  // Calls on parts that were never bound must simply return, and none may build a substitute: the
  // object still has no children at the end.
  gui().ShowPause();
  gui().HidePause();
  gui().ShowSloMo();
  gui().GameEnd(true);
  gui().UpdateScore(3);
  gui().UpdatePauseMenu(Spells::SpeedShoot, 1);
  gui().AddSpellJuice(Spells::SpeedShoot, burst, burst);
  h.step(3);
  EXPECT_EQ(bare.childCount(), 0u);
}

TEST_F(GUIManagerTest, TheBurstFliesToTheMeterOnScreen) {
  makeHero(3);
  makeHud();
  SceneObject& burst = h.make("Burst");
  burst.transform().setPosition({0, -5, 0});
  gui().Initialize();
  gui().NewSpell(*bars[0]);
  h.step();
  // The meter's position is in screen units and the burst moves in world units, so the expected
  // spot is the meter's position taken through the camera.
  const Vector3 meterOnScreen = bars[0]->transform().position();
  const Vector3 target = Camera::mainCamera()->screenToWorld(meterOnScreen);
  gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], burst);
  h.run(2.1);
  EXPECT_NEAR(burst.transform().localPosition().x, target.x, 1e-3);
  EXPECT_NEAR(burst.transform().localPosition().y, target.y, 1e-3);
}

}  // namespace
}  // namespace bw
