#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"

namespace bw {
namespace {

using test::UiFixture;

bool red(Color c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }

// A main camera with a letterbox keeping 9:16, as the level and the menu have, and a border
// camera for its bars.
Camera& letterboxedCamera(UiFixture& f, float orthographicSize = 9.6f) {
  SceneObject& o = f.h().make("Main Camera");
  o.setTag("MainCamera");
  o.transform().setPosition({0, 0, -10});
  Camera& cam = o.addComponent<Camera>();
  cam.orthographicSize = orthographicSize;
  cam.main = true;
  Letterbox& box = o.addComponent<Letterbox>();
  SceneObject& border = f.h().make("Border Camera");
  border.transform().setPosition({1000, 1000, 0});
  box.setBorderCamera(&border.addComponent<Camera>());
  return cam;
}

struct AreaCase {
  const char* name;
  int w, h;
  bool tallViews;
  // The game area expected, in pixels from the bottom-left.
  float x, y, aw, ah;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class OverlayInGameArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(OverlayInGameArea, LaysTheCanvasOutInTheLetterboxedView) {
  const AreaCase& c = GetParam();
  Letterbox::allowTallViews(c.tallViews);
  UiFixture f(c.w, c.h);
  Camera& cam = letterboxedCamera(f);
  Canvas& canvas = f.canvas();
  // A full-stretch backdrop and a score plate held in the top-left corner, as the HUD's are.
  SceneObject& backdrop = f.ui("Backdrop", canvas.object(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
  SceneObject& score = f.ui("Score", canvas.object(), {40, -40}, {300, 120}, {0, 1}, {0, 1}, {0, 1});
  f.h().step();

  const Camera::PixelRect area = canvas.area();
  EXPECT_NEAR(area.x, c.x, 0.01f);
  EXPECT_NEAR(area.y, c.y, 0.01f);
  EXPECT_NEAR(area.w, c.aw, 0.01f);
  EXPECT_NEAR(area.h, c.ah, 0.01f);
  const Camera::PixelRect view = cam.pixelRect();
  EXPECT_NEAR(view.x, area.x, 0.01f);
  EXPECT_NEAR(view.w, area.w, 0.01f);

  const auto b = UiLayout::worldCorners(backdrop);
  EXPECT_NEAR(b[0].x, c.x, 0.5f);
  EXPECT_NEAR(b[0].y, c.y, 0.5f);
  EXPECT_NEAR(b[2].x, c.x + c.aw, 0.5f);
  EXPECT_NEAR(b[2].y, c.y + c.ah, 0.5f);
  // Pictures keep their shape: the whole reference canvas fits, so width over height is 9:16 or
  // taller, never wider.
  EXPECT_LE((b[2].x - b[0].x) / (b[2].y - b[0].y), 9.f / 16 + 1e-3f);

  // The score plate sits 40 units in from the area's top-left corner, not the window's.
  const auto s = UiLayout::worldCorners(score);
  const float scale = canvas.scaleFactor();
  EXPECT_NEAR(s[1].x, c.x + 40 * scale, 0.5f);
  EXPECT_NEAR(s[1].y, c.y + c.ah - 40 * scale, 0.5f);
  EXPECT_NEAR(scale, c.aw / 1080, 1e-4f);
}

// 1280 x 800: the view is 450 wide, from x 415. 1000 x 600: 337.5 wide from 331.25. A 390 x 844
// phone (9:19.5) keeps bars above and below, or with tall views takes the whole height. A 9:22
// screen is taller than any view: bars above and below the 9:20 one.
INSTANTIATE_TEST_SUITE_P(Shapes, OverlayInGameArea,
                         ::testing::Values(AreaCase{"Portrait540x960", 540, 960, false, 0, 0, 540, 960},
                                           AreaCase{"Browser1280x800", 1280, 800, false, 415, 0, 450, 800},
                                           AreaCase{"Window1000x600", 1000, 600, false, 331.25f, 0, 337.5f, 600},
                                           AreaCase{"PhoneWithBars", 390, 844, false, 0, (844 - 693.333f) / 2, 390,
                                                    693.333f},
                                           AreaCase{"PhoneTallView", 390, 844, true, 0, 0, 390, 844},
                                           AreaCase{"TallerThanAnyView", 360, 880, true, 0, 40, 360, 800}),
                         [](const ::testing::TestParamInfo<AreaCase>& each) { return std::string(each.param.name); });

TEST(OverlayInGameArea, WithoutALetterboxTheCanvasFillsTheWindow) {
  UiFixture f(1000, 600);
  Canvas& canvas = f.canvas();
  SceneObject& backdrop = f.ui("Backdrop", canvas.object(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
  f.h().step();
  const auto b = UiLayout::worldCorners(backdrop);
  EXPECT_NEAR(b[0].x, 0, 0.5f);
  EXPECT_NEAR(b[2].x, 1000, 0.5f);
  EXPECT_NEAR(b[2].y, 600, 0.5f);
}

TEST(OverlayInGameArea, NothingOfTheOverlayIsDrawnOverTheBars) {
  UiFixture f(1000, 600, true);
  letterboxedCamera(f);
  Canvas& canvas = f.canvas();
  // A panel parked one canvas width to the right, as the menu keeps the panels it slides in, and
  // one straddling the right edge of the view.
  f.image("Parked", canvas.object(), {1080, 0}, {1080, 1920}, {1, 0, 0, 1});
  f.image("Straddling", canvas.object(), {540, 0}, {400, 400}, {1, 0, 0, 1});
  f.h().step();
  // The view spans x 331.25 to 668.75.
  EXPECT_EQ(f.count(0, 0, 331, 600, red), 0);
  EXPECT_EQ(f.count(670, 0, 1000, 600, red), 0);
  // The straddling half inside the view still shows: 200 units are 62.5 pixels at this scale.
  EXPECT_NEAR(f.count(600, 0, 669, 600, red), 62 * 125, 300);
}

TEST(OverlayInGameArea, AButtonParkedBesideTheViewCannotBePressedThroughTheBars) {
  UiFixture f(1000, 600);
  letterboxedCamera(f);
  Canvas& canvas = f.canvas();
  int parked = 0, shown = 0;
  // Parked one view width to the right: at screen x 668.75 + 168.75 = 837.5, in the right bar.
  f.button("Parked", canvas.object(), {1080, 0}, {400, 400}, parked);
  f.button("Shown", canvas.object(), {0, 0}, {400, 400}, shown);
  f.h().step();
  f.tap({837.5f, 300});
  EXPECT_EQ(parked, 0);
  f.tap({500, 300});
  EXPECT_EQ(shown, 1);
}

TEST(TallView, KeepsTheWorldsWidthAndShowsMoreHeightOnATallPhone) {
  Letterbox::allowTallViews(true);
  // The letterbox fits its view to the screen before each drawing.
  UiFixture f(390, 844, true);
  Camera& cam = letterboxedCamera(f, 9.6f);
  f.h().step();
  EXPECT_NEAR(cam.viewHalfWidth(), 5.4f, 1e-3f) << "the play width is never cropped";
  EXPECT_NEAR(cam.viewHalfHeight(), 5.4f * 844 / 390, 1e-3f);
  EXPECT_EQ(cam.rect(), (ViewportRect{0, 0, 1, 1}));

  // Back to a 9:16 window: the scene's own size again.
  f.h().engine().screen().setSize(540, 960);
  f.h().step();
  EXPECT_NEAR(cam.viewHalfHeight(), 9.6f, 1e-4f);

  // Someone else sets the size: the letterbox takes it as the scene's.
  cam.orthographicSize = 8;
  f.h().engine().screen().setSize(390, 844);
  f.h().step();
  EXPECT_NEAR(cam.viewHalfWidth(), 4.5f, 1e-3f);

  // Put away, the camera has the scene's size back.
  cam.object().setActive(false);
  EXPECT_NEAR(cam.orthographicSize, 8, 1e-4f);
}

TEST(TallView, IsOffUnlessThePageAsksForIt) {
  UiFixture f(390, 844);
  Camera& cam = letterboxedCamera(f, 9.6f);
  f.h().step();
  EXPECT_FALSE(Letterbox::tallViewsAllowed());
  EXPECT_NEAR(cam.viewHalfHeight(), 9.6f, 1e-4f);
  EXPECT_NEAR(cam.aspect(), 9.f / 16, 1e-4f);
}

}  // namespace
}  // namespace bw
