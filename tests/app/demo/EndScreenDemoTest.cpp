#include "app/demo/EndScreenDemo.h"

#include <gtest/gtest.h>

#include "core/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The showcase scene plays a won level's end: by the end of the count the board shows the result.
TEST(EndScreenDemoTest, TheShowcaseCountsAWonLevelToItsResult) {
  GameConfig::RestoreStartValuesForTesting();
  test::Harness h;
  Content::install(h.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  ASSERT_TRUE(h.engine().scenes().load("EndScreenDemo"));
  h.step(400);
  SceneObject* board = h.engine().find("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->findChild("ScoreWrap/English")->component<Text>()->text, "Score: 3750");
  EXPECT_EQ(board->findChild("VillagersMultiplier/English")->component<Text>()->text, "Villagers Saved: 4/5");
  EXPECT_EQ(GameConfig::Score, 3750);
  EXPECT_EQ(h.warnings(), 0);
  GameConfig::RestoreStartValuesForTesting();
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
