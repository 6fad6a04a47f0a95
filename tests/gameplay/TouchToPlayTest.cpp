/*
 * Checks that TouchToPlay ends the initial pause at the first touch, and that lifting the finger
 * brings neither the pause nor slow motion back.
 */
#include "gameplay/TouchToPlay.h"

#include <gtest/gtest.h>

#include "core/GameConfig.h"
#include "support/Harness.h"

namespace bw {
namespace {

class TouchToPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts GamePaused back to true, the state both tests start from.
    GameConfig::RestoreStartValuesForTesting();
    h.make("Starter").addComponent<TouchToPlay>();
  }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  test::Harness h;
};

TEST_F(TouchToPlayTest, TheFirstTouchStartsPlayAndNothingStopsItAgain) {
  h.step(30);
  EXPECT_TRUE(GameConfig::GamePaused) << "the game waits for a finger";
  h.touch({540, 400});
  h.step();
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_FALSE(GameConfig::SlowMo);
  h.release();
  h.step(30);
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_FALSE(GameConfig::SlowMo);
}

TEST_F(TouchToPlayTest, AnEndedLevelStaysStill) {
  // Set before the touch, so the first finger it sees already finds the level over.
  GameConfig::GameOver = true;
  h.touch({540, 400});
  h.step(5);
  EXPECT_TRUE(GameConfig::GamePaused);
}

}  // namespace
}  // namespace bw
