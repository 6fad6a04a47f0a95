#include <gtest/gtest.h>

#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/io/Application.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"

namespace bw {
namespace {

// The game's own scene in a window of the given shape, drawn into an off-screen picture.
class SceneInWindow {
 public:
  SceneInWindow(const char* scene, int w, int h) : ui(w, h, true) {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    ui.h().prefs().setInt(GameConfig::kLanguageKey, 0);
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    EXPECT_TRUE(ui.engine().scenes().load(scene));
    ui.h().step(3);
  }
  ~SceneInWindow() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }
  SceneObject& at(const std::string& root, const std::string& path) {
    SceneObject* r = ui.engine().find(root);
    SceneObject* o = r ? r->findChild(path) : nullptr;
    if (!o) throw std::runtime_error("no " + root + "/" + path);
    return *o;
  }
  // The main camera's view: the game area.
  Camera::PixelRect view() {
    const Camera* cam = Camera::mainCamera();
    EXPECT_NE(cam, nullptr);
    return cam ? cam->pixelRect() : Camera::PixelRect{0, 0, 0, 0};
  }
  test::UiFixture ui;
};

struct Shape {
  const char* name;
  int w, h;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class ShapedWindow : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapedWindow, TheMenuKeepsItsNineBySixteenViewWithBars) {
  SceneInWindow s("Menu", GetParam().w, GetParam().h);
  const Camera::PixelRect v = s.view();
  EXPECT_NEAR(v.w / v.h, 9.f / 16, 1e-3f);
  const auto b = UiLayout::worldCorners(s.at("MenuUI", "Backdrop"));
  // The backdrop covers the view exactly: houses as wide as they were drawn, stars as round.
  EXPECT_NEAR(b[0].x, v.x, 0.5f);
  EXPECT_NEAR(b[2].x, v.x + v.w, 0.5f);
  EXPECT_NEAR(b[0].y, v.y, 0.5f);
  EXPECT_NEAR(b[2].y, v.y + v.h, 0.5f);
  // The story pictures fill the view to its edges: the bars framing them lie beside it, outside
  // the game area, where nothing of the menu is drawn.
  const auto left = UiLayout::worldCorners(s.at("MenuUI", "Interstitials/PaddingLeft"));
  const auto right = UiLayout::worldCorners(s.at("MenuUI", "Interstitials/PaddingRight"));
  EXPECT_LE(left[2].x, v.x + 0.5f);
  EXPECT_GE(right[0].x, v.x + v.w - 0.5f);
  // The bars beside the view are the bar colour.
  if (v.x >= 4) {
    const Color bar = s.ui.pixel(2, GetParam().h / 2);
    EXPECT_LT(bar.r + bar.g + bar.b, 0.05f);
  }
}

TEST_P(ShapedWindow, TheLevelsHudLivesInsideTheView) {
  SceneInWindow s("Level1.1", GetParam().w, GetParam().h);
  const Camera::PixelRect v = s.view();
  EXPECT_NEAR(v.w / v.h, 9.f / 16, 1e-3f);
  for (const char* part : {"Score", "PauseButton"}) {
    SCOPED_TRACE(part);
    SceneObject* o = s.ui.engine().find("GameUI") ? s.ui.engine().find("GameUI")->findChild(part) : nullptr;
    ASSERT_NE(o, nullptr);
    const auto c = UiLayout::worldCorners(*o);
    EXPECT_GE(c[0].x, v.x - 0.5f);
    EXPECT_LE(c[2].x, v.x + v.w + 0.5f);
    EXPECT_GE(c[0].y, v.y - 0.5f);
    EXPECT_LE(c[2].y, v.y + v.h + 0.5f);
  }
  // The score plate sits in the view's top-left quarter, near its corner, whatever the window.
  const auto score = UiLayout::worldCorners(s.at("GameUI", "Score"));
  EXPECT_LT(score[1].x - v.x, 0.5f * v.w);
  EXPECT_GT(score[1].y - v.y, 0.75f * v.h);
}

INSTANTIATE_TEST_SUITE_P(Windows, ShapedWindow,
                         ::testing::Values(Shape{"Portrait540x960", 540, 960}, Shape{"Browser1280x800", 1280, 800},
                                           Shape{"Window1000x600", 1000, 600}, Shape{"Phone390x844", 390, 844}),
                         [](const ::testing::TestParamInfo<Shape>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace bw
