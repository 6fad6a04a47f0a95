/*
 * Builds small UI scenes, draws them into a picture in memory and judges the result by the colour
 * of its pixels. The tests set up their objects through the fixture, call step() to have a frame
 * laid out and drawn, and only then read pixels, so a later change needs another step before it
 * can be checked. Overlay canvases are measured in units of a 1080 x 1920 reference scaled to the
 * window, while the world canvas tests look through an orthographic camera at 100 pixels per world
 * unit. Pixel coordinates count from the bottom-left, and the upper bounds of a counted area are
 * exclusive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/UiDrawing.h"
#include "platform/ui/UiFixture.h"

namespace bw::test {
namespace {

// The four colour tests exclude one another, and the gap between 0.2 and 0.8 leaves half-blended
// edge pixels matching none of them. That is why the counts below allow some slack wherever edges
// are included.
bool red(Color c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }
bool green(Color c) { return c.g > 0.8f && c.r < 0.2f && c.b < 0.2f; }
bool magenta(Color c) { return c.r > 0.8f && c.b > 0.8f && c.g < 0.2f; }
bool blue(Color c) { return c.b > 0.8f && c.r < 0.2f && c.g < 0.2f; }

struct Window {
  int w, h;
};
// googletest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of the type.
void PrintTo(const Window& w, std::ostream* os) { *os << w.w << "x" << w.h; }

class UiDrawingAtWindowSize : public ::testing::TestWithParam<Window> {};

TEST_P(UiDrawingAtWindowSize, ImagesLandWhereTheScaledCanvasPutsThem) {
  const Window win = GetParam();
  UiFixture f(win.w, win.h, true);
  Canvas& c = f.canvas();
  f.image("Centre", c.object(), {0, 200}, {200, 200}, {1, 0, 0, 1});
  Image& corner = f.image("Corner", c.object(), {0, 0}, {100, 100}, {0, 1, 0, 1});
  UiRect& r = *corner.object().rect();
  // The pivot moves along with the anchors: at position {0, 0} the image's own top-right corner
  // then meets the canvas's, and the whole image stays inside the window.
  r.anchorMin = r.anchorMax = r.pivot = {1, 1};  // the top-right corner of the window
  f.h().step();

  // The smaller ratio wins, so the reference area fits in both directions. At 960 x 540 that is
  // min(0.889, 0.281) = 0.281, which makes the 200-unit square 56 pixels wide and puts its centre
  // at y = 270 + 56 = 326.
  const float s = std::min(float(win.w) / 1080.f, float(win.h) / 1920.f);
  const int side = int(std::lround(200 * s)), cx = win.w / 2, cy = int(std::lround(float(win.h) / 2 + 200 * s));
  // Two pixels are trimmed from each side so that rounding cannot touch the area in which every
  // pixel has to be red.
  const int x0 = cx - side / 2 + 2, x1 = cx + side / 2 - 2, y0 = cy - side / 2 + 2, y1 = cy + side / 2 - 2;
  EXPECT_EQ(f.count(x0, y0, x1, y1, red), (x1 - x0) * (y1 - y0));
  // Counting the whole picture also catches red drawn outside the expected square; the tolerance
  // is about one row and one column on either side of the exact area.
  EXPECT_NEAR(f.countAll(red), side * side, 2 * side + 2);
  const int k = int(std::lround(100 * s));
  EXPECT_EQ(f.count(win.w - k + 1, win.h - k + 1, win.w, win.h, green), (k - 1) * (k - 1));
  EXPECT_NEAR(f.countAll(green), k * k, 2 * k + 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, UiDrawingAtWindowSize,
                         ::testing::Values(Window{540, 960}, Window{720, 1600}, Window{960, 540}),
                         [](const auto& each) {
                           return std::to_string(each.param.w) + "x" + std::to_string(each.param.h);
                         });

TEST(UiDrawingTest, AMaskClipsItsChildrenForDrawingAndForThePointer) {
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  Image& window = f.image("Window", c.object(), {0, 0}, {200, 200}, {0, 0, 0, 1});
  window.object().addComponent<Mask>();
  // At 300 pixels wide this reaches from y = 330 to 630 unmasked, while the mask spans 430 to 530.
  // Without clipping it would therefore show in the strip below y = 400 that is checked for green.
  f.image("Inside", window.object(), {0, 0}, {600, 600}, {0, 1, 0, 1});
  int clicks = 0;
  // The button's centre lies 125 pixels right of the middle and the mask ends after 50, so the
  // button is wholly clipped away.
  f.button("Hidden Button", window.object(), {250, 0}, {100, 100}, clicks);
  f.h().step();

  // 200 units are 100 pixels on this screen.
  EXPECT_NEAR(f.countAll(green), 100 * 100, 202);
  EXPECT_EQ(f.count(0, 0, 540, 400, green), 0);
  f.tap({270 + 125, 480});  // where the button would be, outside the window
  EXPECT_EQ(clicks, 0);
}

TEST(UiDrawingTest, AGroupsAlphaFadesEverythingUnderIt) {
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  SceneObject& panel = f.ui("Panel", c, {0, 0}, {400, 400});
  auto& group = panel.addComponent<CanvasGroup>();
  group.alpha = 0.5f;
  f.image("White", panel, {0, 0}, {400, 400});
  f.h().step();
  // White at half alpha over the black background gives 0.5 per channel. The image's own colour is
  // untouched, so the fading can only come from the group above it.
  const Color mid = f.pixel(270, 480);
  EXPECT_NEAR(mid.r, 0.5f, 0.03f);
  EXPECT_NEAR(mid.g, 0.5f, 0.03f);

  group.alpha = 0;
  f.h().step();
  EXPECT_EQ(f.countAll(UiFixture::lit), 0);
}

// One way of filling the picture, with the predicate that says which pixels it should leave
// visible.
struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  // Which part of the 200 x 200 pixel rectangle must be lit, as a test of a pixel of it
  // (x, y from its bottom-left).
  bool (*lit)(int x, int y);
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FilledImage : public ::testing::TestWithParam<FillCase> {};

TEST_P(FilledImage, ShowsItsShareOfThePicture) {
  const FillCase fc = GetParam();
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  Image& img = f.image("Meter", c.object(), {0, 0}, {400, 400}, {1, 0, 0, 1});
  img.type = ImageType::Filled;
  img.fillMethod = fc.method;
  img.fillOrigin = fc.origin;
  img.fillAmount = fc.amount;
  f.h().step();

  int wrong = 0;
  // Samples a 25 x 25 grid, 8 pixels apart. The 400-unit image is 200 pixels wide here, so its
  // bottom-left corner is at (270 - 100, 480 - 100) = (170, 380).
  for (int y = 4; y < 200; y += 8)
    for (int x = 4; x < 200; x += 8) {
      const bool shown = red(f.pixel(170 + x, 380 + y));
      if (shown != fc.lit(x, y)) ++wrong;
    }
  // Pixels right on the edge of the filled part may go either way.
  EXPECT_LE(wrong, 3);
  // The grid shows that the right part is filled, and this shows that the amount is right: a
  // quarter is 10000 pixels, give or take 600, or three full columns.
  EXPECT_NEAR(float(f.countAll(red)), 200.f * 200.f * fc.amount, 200.f * 3);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImage,
    ::testing::Values(FillCase{"LeftQuarter", FillMethod::Horizontal, 0, 0.25f, [](int x, int) { return x < 50; }},
                      FillCase{"TopHalf", FillMethod::Vertical, 1, 0.5f, [](int, int y) { return y >= 100; }},
                      // From the bottom, clockwise: the left half first.
                      FillCase{"RadialHalf", FillMethod::Radial360, 0, 0.5f, [](int x, int) { return x < 100; }},
                      FillCase{"Nothing", FillMethod::Horizontal, 0, 0.f, [](int, int) { return false; }}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(UiDrawingTest, APictureStandInIsDrawnWhereItIsGiven) {
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  Image& img = f.image("Missing", c.object(), {0, 0}, {400, 400});
  img.sprite = Sprite::placeholder();
  f.h().step();
  const int shown = f.count(170, 380, 370, 580, magenta);
  EXPECT_GT(shown, 200 * 200 / 4);
  EXPECT_LT(shown, 200 * 200 * 3 / 4);
}

TEST(UiDrawingTest, OverlaysDrawBySortingOrderThenSceneOrderThroughEveryRearrangement) {
  UiFixture f(270, 480, true);
  Canvas& a = f.canvas("A");
  f.image("Red", a.object(), {0, 0}, {2000, 4000}, {1, 0, 0, 1});
  Canvas& b = f.canvas("B");
  f.image("Green", b.object(), {0, 0}, {2000, 4000}, {0, 1, 0, 1});
  // Draws a new frame before looking, so each call sees the changes made just before it. Both
  // images cover the whole window (2000 x 4000 units are 500 x 1000 pixels), which means the
  // centre pixel belongs to whichever canvas was drawn last. The steps below build on one another
  // and cannot be reordered freely.
  auto top = [&] {
    f.h().step();
    const Color c = f.pixel(135, 240);
    return red(c) ? 'A' : green(c) ? 'B' : '?';
  };
  EXPECT_EQ(top(), 'B');  // the later in the scene
  a.sortingOrder = 1;
  EXPECT_EQ(top(), 'A');
  a.sortingOrder = 0;
  // With equal sorting orders again, moving B to the front of the scene makes A the later one, and
  // the later one is drawn on top.
  b.object().setSiblingIndex(0);
  EXPECT_EQ(top(), 'A');
  a.object().setActive(false);
  EXPECT_EQ(top(), 'B');
  a.object().setActive(true);
  EXPECT_EQ(top(), 'A');
  // Kept objects come first in scene order.
  f.engine().keepAcrossScenes(&a.object());
  EXPECT_EQ(top(), 'B');
  SceneObject& holder = f.h().make("Holder");
  // Even as the first sibling, the holder comes after the kept A, so B inside it remains on top.
  holder.setSiblingIndex(0);
  b.object().setParent(&holder);
  EXPECT_EQ(top(), 'B');
  // One on its way out draws no more.
  f.engine().destroy(&b.object());
  // Checked over two frames, the one right after the destroy call and the one following it.
  EXPECT_EQ(top(), 'A');
  EXPECT_EQ(top(), 'A');
}

// A 200 x 200 pixel screen looking at two by two world units from a main camera at z -10, with a
// red ground on a world canvas at z 10 that fills the view.
class WorldCanvasDepth : public ::testing::Test {
 protected:
  WorldCanvasDepth() {
    SceneObject& cam = f.h().make("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    // Half the view's height is 1, so the 200 pixels span two world units.
    cam.addComponent<Camera>().orthographicSize = 1;
  }

  // In world mode the rectangle is measured in world units, so 2 x 2 fills the view exactly. The
  // camera looks along positive z from -10, which makes a smaller z nearer.
  Canvas& ground(float z = 10) {
    SceneObject& o = f.h().make("Ground");
    o.makeRect().sizeDelta = {2, 2};
    o.transform().setPosition({0, 0, z});
    Canvas& c = o.addComponent<Canvas>();
    c.mode = CanvasMode::World;
    f.image("Soil", o, {0, 0}, {2, 2}, {1, 0, 0, 1});
    return c;
  }
  // Half a world unit square, centred on `at`.
  SpriteRenderer& sprite(const std::string& name, Vector3 at, int order = 0) {
    SceneObject& o = f.h().make(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<SpriteRenderer>();
    r.sprite = Sprite::solid(50, 50, {0, 0, 1, 1}, name);
    r.order = order;
    return r;
  }
  // The colour where the sprite of `sprite` lies: pixel (150, 100) is world point (0.5, 0).
  Color atSprite() { return f.pixel(150, 100); }

  // Initialised before the constructor body runs, which already needs it to make the camera.
  UiFixture f{200, 200, true};
};

// A sprite's depth and order against a ground at z 10 with order 0, and whether the sprite should
// be seen in front of it.
struct DepthCase {
  const char* name;
  float z;
  int order;
  bool madeBeforeGround;
  bool spriteShows;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WorldCanvasAmongSprites : public WorldCanvasDepth, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(WorldCanvasAmongSprites, LiesWhereItsDepthPutsItLikeASprite) {
  const DepthCase dc = GetParam();
  // Creation order sets scene order, which decides between equals, so the sprite is made on one
  // side of the ground or the other.
  if (dc.madeBeforeGround) sprite("Actor", {0.5f, 0, dc.z}, dc.order);
  ground(10);
  if (!dc.madeBeforeGround) sprite("Actor", {0.5f, 0, dc.z}, dc.order);
  f.h().step();
  EXPECT_EQ(blue(atSprite()), dc.spriteShows);
  EXPECT_EQ(red(atSprite()), !dc.spriteShows);
  // The ground still covers the rest of the view.
  EXPECT_TRUE(red(f.pixel(50, 100)));
}

// The cases pin down the precedence: depth first, then order, then place in the scene. A sprite at
// z 20 stays hidden even with order 5, while at z 10 an order of 1 is enough to show it although
// it was made first.
INSTANTIATE_TEST_SUITE_P(Depths, WorldCanvasAmongSprites,
                         ::testing::Values(DepthCase{"Nearer", 0, 0, false, true},
                                           DepthCase{"NearerMadeFirst", 0, 0, true, true},
                                           DepthCase{"Farther", 20, 0, false, false},
                                           DepthCase{"FartherWithHigherOrder", 20, 5, false, false},
                                           DepthCase{"SameDepthHigherOrder", 10, 1, true, true},
                                           DepthCase{"SameDepthLowerOrder", 10, -1, false, false},
                                           DepthCase{"SameDepthAndOrderLaterInScene", 10, 0, false, true},
                                           DepthCase{"SameDepthAndOrderEarlierInScene", 10, 0, true, false}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(WorldCanvasDepth, FollowsItsDepthFromFrameToFrameAndOverlaysStayOnTop) {
  Canvas& g = ground(10);
  sprite("Near", {0.5f, 0, 0});
  SpriteRenderer& far = sprite("Far", {-0.5f, 0, 20});
  // An overlay over the top-right quarter of the screen, which takes the near sprite's top half.
  Canvas& overlay = f.canvas("HUD");
  // Canvas units per pixel: the height ratio 200 / 1920 is the smaller one, so a pixel is 9.6
  // units. The banner's centre is 50 pixels right of and above the middle, and it covers x and y
  // from 100 to 200.
  const float perPixel = 1920.f / 200.f;
  f.image("Banner", overlay.object(), {50 * perPixel, 50 * perPixel}, {100 * perPixel, 100 * perPixel}, {0, 1, 0, 1});
  f.h().step();
  EXPECT_TRUE(green(f.pixel(150, 115)));
  EXPECT_TRUE(blue(f.pixel(150, 85)));
  EXPECT_TRUE(red(f.pixel(50, 85)));

  // The ground moves behind the far sprite; a sprite moved behind the ground disappears under it.
  g.transform().setPosition({0, 0, 30});
  far.transform().setPosition({-0.5f, 0, 40});
  f.h().step();
  EXPECT_TRUE(blue(f.pixel(150, 85)));
  EXPECT_TRUE(red(f.pixel(50, 85)));
  // Now nearer than the ground at 30, the sprite shows again, although it has not come back to its
  // first depth.
  far.transform().setPosition({-0.5f, 0, 25});
  f.h().step();
  EXPECT_TRUE(blue(f.pixel(50, 85)));
  EXPECT_TRUE(green(f.pixel(150, 115)));
}

TEST_F(WorldCanvasDepth, IsNotDrawnThroughACameraThatLeavesItsLayerOut) {
  Canvas& g = ground(10);
  g.object().setLayer(3);
  // Clears bit 3 alone, so the camera leaves out the ground's layer and still draws the sprite.
  Camera::mainCamera()->layerMask = ~(1 << 3);
  // Placed behind the ground on purpose: it can only be seen if the ground is not drawn.
  sprite("Far", {0.5f, 0, 20});
  f.h().step();
  EXPECT_TRUE(blue(atSprite()));
  EXPECT_EQ(f.countAll(red), 0);
}

TEST(UiDrawingTest, WithAPictureOfItsOwnItDrawsTheWorldCanvasesThereItself) {
  UiFixture f(200, 200, true);
  std::string error;
  std::unique_ptr<Renderer> own = Renderer::offscreen(200, 200, error);
  ASSERT_NE(own, nullptr) << error;
  // Given a renderer, the drawing system puts world canvases into that picture, which is read
  // separately from the fixture's own.
  f.engine().addSystem(std::make_unique<UiDrawing>(own.get()));
  SceneObject& cam = f.h().make("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -10});
  cam.addComponent<Camera>().orthographicSize = 1;
  SceneObject& o = f.h().make("Ground");
  o.makeRect().sizeDelta = {1, 1};
  o.addComponent<Canvas>().mode = CanvasMode::World;
  f.image("Soil", o, {0, 0}, {1, 1}, {1, 0, 0, 1});
  f.h().step();
  // The 1 x 1 ground covers pixels 50 to 150 both ways, so the centre is inside it and (20, 20) is
  // outside.
  EXPECT_TRUE(red(own->pixel(100, 100)));
  EXPECT_FALSE(red(own->pixel(20, 20)));
  // Not into the world's picture as well.
  EXPECT_EQ(f.countAll(red), 0);
}

}  // namespace
}  // namespace bw::test
