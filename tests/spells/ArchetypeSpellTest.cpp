#include "hud/ArchetypeSpell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hud/HudFixture.h"
#include "platform/loop/Engine.h"

namespace bw {
namespace {

// The meters of the fixture's HUD, filled through the HUD manager as pickups do.
class ArchetypeSpellTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    makeHero(3);
    makeHud();
    burst = &h.make("Burst");
    gui().Initialize();
    gui().NewSpell(*bars[0]);
  }
  void pickup() { gui().AddSpellJuice(Spells::SpeedShoot, *bars[0], *burst); }
  float step() const { return kMeterHeight / 3; }

  SceneObject* burst = nullptr;
};

TEST_F(ArchetypeSpellTest, OnePickupGrowsTheBarOneStepAfterTheDelay) {
  pickup();
  h.run(1.0);
  EXPECT_NEAR(height(bars[0]), 0, 1e-3);
  h.run(0.5);
  EXPECT_GT(height(bars[0]), 0);
  EXPECT_LT(height(bars[0]), step());
  h.run(0.6);
  EXPECT_FLOAT_EQ(height(bars[0]), step());
  EXPECT_FALSE(meter(0).filling());
  EXPECT_TRUE(spells.empty());
}

TEST_F(ArchetypeSpellTest, TheCompletingPickupEmptiesTheMeterAndGrantsThePowerOnce) {
  for (int i = 0; i < 3; ++i) {
    pickup();
    h.run(2.1);
  }
  EXPECT_EQ(height(bars[0]), 0);
  EXPECT_EQ(spells, std::vector<Spells>{Spells::SpeedShoot});
  EXPECT_EQ(gui().spellCount(), 0);
  h.run(3);
  EXPECT_EQ(spells.size(), 1u);
}

TEST_F(ArchetypeSpellTest, PickupsDuringAFillQueueOneStepThatCompletesAsFull) {
  pickup();
  h.run(0.5);
  pickup();
  pickup();  // replaces the queued step, it does not add to it
  EXPECT_FLOAT_EQ(meter(0).queued(), step());
  h.run(1.6);  // first fill done, the queued one starts
  EXPECT_FLOAT_EQ(meter(0).queued(), 0);
  h.run(1.1);
  // Two steps of three, and still the power-up: a queued fill always completes the meter.
  EXPECT_EQ(spells, std::vector<Spells>{Spells::SpeedShoot});
  EXPECT_EQ(height(bars[0]), 0);
}

TEST_F(ArchetypeSpellTest, AFillDuringTheQueuedFillRunsBesideIt) {
  pickup();
  h.run(0.2);
  pickup();
  h.run(1.9);  // the queued tween has begun and the meter is not marked as filling
  ASSERT_FALSE(meter(0).filling());
  pickup();
  h.run(2.1);
  // Both completions are handled: the queued one as full, the new one by its own flag.
  EXPECT_GE(spells.size(), 1u);
  EXPECT_FALSE(meter(0).filling());
}

TEST_F(ArchetypeSpellTest, TheWobbleOutlastsTheFillAndSettlesBackToUpright) {
  pickup();
  h.run(2.5);
  EXPECT_LT(std::abs(meterFrame->transform().localRotation().w), 0.9999f);
  h.run(4.0);  // the punch ends 6 s after the pickup, then 0.1 s back to upright
  EXPECT_NEAR(std::abs(meterFrame->transform().localRotation().w), 1.f, 1e-5);
}

TEST_F(ArchetypeSpellTest, TheMeterStandsStillWhileTheGameDoes) {
  pickup();
  h.run(1.5);
  const float reached = height(bars[0]);
  h.engine().time().setTimeScale(0);
  h.run(5);
  EXPECT_FLOAT_EQ(height(bars[0]), reached);
  h.engine().time().setTimeScale(1);
  h.run(0.6);
  EXPECT_FLOAT_EQ(height(bars[0]), step());
}

TEST_F(ArchetypeSpellTest, AHiddenMeterKeepsItsHeightAndItsFill) {
  pickup();
  h.run(1.5);
  gui().NewSpell(*bars[1]);
  h.run(3);
  // The fill waits while its meter is hidden and goes on when it is shown again.
  EXPECT_TRUE(meter(0).filling());
  gui().NewSpell(*bars[0]);
  h.run(0.6);
  EXPECT_FLOAT_EQ(height(bars[0]), step());
}

}  // namespace
}  // namespace bw
