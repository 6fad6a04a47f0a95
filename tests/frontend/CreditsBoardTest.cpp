#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/io/Application.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

struct Box {
  float left, bottom, right, top;
};

Box boxOf(SceneObject& o) {
  const auto c = UiLayout::worldCorners(o);
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// The info screen's board in the menu, at two window sizes: the version label lies inside the
// board's frame, below the rolling credits and clear of them, and its text fits its box.
TEST(CreditsBoard, TheVersionSitsInsideTheBoardBelowTheCredits) {
  for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    test::UiFixture ui(w, h);
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    ASSERT_TRUE(ui.engine().scenes().load("Menu"));
    ui.h().step(2);
    SceneObject* info = ui.engine().find("MenuUI")->findChild("Info");
    ASSERT_NE(info, nullptr);
    info->setActive(true);
    SceneObject* credits = info->findChild("Board/Scroll View");
    ASSERT_NE(credits, nullptr);
    credits->setActive(true);
    ui.h().step();

    const float scale = float(w) / 1080.f;
    // The board picture's frame: its gold rim and the thin line inside it.
    const float frame = 48 * scale;
    const Box board = boxOf(*info->findChild("Board"));
    SceneObject* version = info->findChild("Board/Version");
    ASSERT_NE(version, nullptr);
    const Box label = boxOf(*version);
    const Box roll = boxOf(*credits);
    EXPECT_GE(label.bottom, board.bottom + frame);
    EXPECT_GE(label.left, board.left + frame);
    EXPECT_LE(label.right, board.right - frame);
    EXPECT_LE(label.top, roll.bottom) << "the credits roll over the version";
    EXPECT_LE(roll.top, board.top - frame);
    Text* text = version->component<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text, "v") << "the label shows the game's version";
    EXPECT_LE(text->preferredSize().y, version->rect()->sizeDelta.y);
    EXPECT_LE(text->preferredSize().x, version->rect()->sizeDelta.x);
    EXPECT_EQ(ui.h().warnings(), 0);
    Events::resetInstance();
  }
  GameConfig::RestoreStartValuesForTesting();
}

}  // namespace
}  // namespace bw
