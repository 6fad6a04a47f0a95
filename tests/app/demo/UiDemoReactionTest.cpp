#include "app/demo/UiDemoReaction.h"

#include <gtest/gtest.h>

#include "platform/content/Content.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace bw::test {
namespace {

// The showcase scene of the content: its button counts, its slider resizes, its toggle hides.
TEST(UiDemoSceneTest, TheControlsChangeWhatTheSceneShows) {
  UiFixture f;
  Content::install(f.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  ASSERT_TRUE(f.engine().scenes().load("UiDemo"));
  f.h().step();
  ASSERT_EQ(f.h().warnings(), 0) << f.h().log().messages(LogLevel::Warning).front();
  SceneObject* demo = f.engine().find("Demo");
  SceneObject* sprites = f.engine().find("Sprites");
  ASSERT_TRUE(demo && sprites);
  auto* reaction = demo->component<UiDemoReaction>();
  Text* counter = reaction->counter.get();
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->text, "Clicks: 0");

  // The button: canvas (0, 120) in a panel at (0, -230).
  f.tap({540, 960 - 110});
  f.tap({540, 960 - 110});
  EXPECT_EQ(counter->text, "Clicks: 2");
  EXPECT_NE(sprites->findChild("Bubble")->component<SpriteRenderer>()->color, Color::white());

  // The slider: 760 units wide at canvas y -410; its right end makes the shell half as big again.
  f.stroke({{540, 960 - 410}, {700, 960 - 410}, {930, 960 - 410}});
  EXPECT_FLOAT_EQ(sprites->findChild("Shell")->transform().localScale().x, 1.5f);
  EXPECT_EQ(reaction->sizeLabel.get()->text, "Size: 150%");

  // The toggle at (-230, -660) hides the stars.
  f.tap({540 - 230, 960 - 660});
  EXPECT_FALSE(sprites->findChild("Stars")->isActive());
  EXPECT_EQ(f.h().warnings(), 0);
}

}  // namespace
}  // namespace bw::test
