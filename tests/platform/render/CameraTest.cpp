/*
 * Checks how a camera maps points between world, viewport and screen, which camera counts as the
 * main one, and how a letterbox holds the view at 9:16 whatever the window's shape. The conversion
 * and letterbox tables set a screen size and read the camera's numbers straight away, without
 * stepping a frame first. The last two tests draw a frame instead and read pixels on both sides of
 * the bars' edges.
 */
#include <gtest/gtest.h>

#include "platform/io/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

// One point in three spaces under one camera setup. The same row is read forwards from world to
// viewport and screen, and then backwards, so the three positions must agree with each other.
struct ConversionCase {
  const char* what;
  int screenW, screenH;
  Vector3 cameraAt;
  // Half the height of the view in world units: at size 5 the top edge is 5 above the camera.
  float size;
  ViewportRect rect;
  // Width over height to hold the view to; 0 lets it follow the screen. With 9:16 on 1920 by 1080
  // the view is 607.5 pixels wide and starts at 656.25, so its right edge is at 1263.75.
  float keptAspect;
  Vector3 world;
  // x and y run from 0 to 1 across the view and go beyond that outside it; z is the distance in
  // front of the camera, so world z -0.5 seen from -10 gives 9.5.
  Vector3 viewport;
  // In pixels from the bottom left corner of the whole window, bars included.
  Vector2 screen;
};

// Half view width at size 5 on 9:16 is 2.8125.
const ConversionCase kCases[] = {
    {"centre", 1080, 1920, {0, 0, -10}, 5, {}, 0, {0, 0, 0}, {0.5f, 0.5f, 10}, {540, 960}},
    {"top right corner", 1080, 1920, {0, 0, -10}, 5, {}, 0, {2.8125f, 5, 0}, {1, 1, 10}, {1080, 1920}},
    {"bottom left corner", 1080, 1920, {0, 0, -10}, 5, {}, 0, {-2.8125f, -5, 0}, {0, 0, 10}, {0, 0}},
    {"off screen right and below",
     1080,
     1920,
     {0, 0, -10},
     5,
     {},
     0,
     {5.625f, -10, -0.5f},
     {1.5f, -0.5f, 9.5f},
     {1620, -960}},
    {"moved camera", 1080, 1920, {3, 4, -10}, 5, {}, 0, {3, 4, 0}, {0.5f, 0.5f, 10}, {540, 960}},
    {"depth in front of camera", 1080, 1920, {0, 0, -10}, 5, {}, 0, {0, 0, -0.2f}, {0.5f, 0.5f, 9.8f}, {540, 960}},
    {"half size window", 540, 960, {0, 0, -10}, 5, {}, 0, {2.8125f, 5, 0}, {1, 1, 10}, {540, 960}},
    {"wide window follows the screen", 1920, 1080, {0, 0, -10}, 5, {}, 0, {8.8888889f, 5, 0}, {1, 1, 10}, {1920, 1080}},
    {"camera rect in the middle half",
     1080,
     1920,
     {0, 0, -10},
     5,
     {0.25f, 0, 0.5f, 1},
     0,
     {1.40625f, 5, 0},
     {1, 1, 10},
     {810, 1920}},
    {"pillarboxed on a wide window",
     1920,
     1080,
     {0, 0, -10},
     5,
     {},
     9.f / 16,
     {2.8125f, 5, 0},
     {1, 1, 10},
     {1263.75f, 1080}},
    {"pillarbox centre", 1920, 1080, {0, 0, -10}, 5, {}, 9.f / 16, {0, 0, 0}, {0.5f, 0.5f, 10}, {960, 540}},
    // The 9:16 view is 1920 pixels high on this phone, with 240-pixel bars above and below.
    {"letterboxed on a tall phone",
     1080,
     2400,
     {0, 0, -10},
     5,
     {},
     9.f / 16,
     {2.8125f, 5, 0},
     {1, 1, 10},
     {1080, 2160}},
    {"tall phone bottom edge", 1080, 2400, {0, 0, -10}, 5, {}, 9.f / 16, {0, -5, 0}, {0.5f, 0, 10}, {540, 240}},
    {"below the letterboxed view", 1080, 2400, {0, 0, -10}, 5, {}, 9.f / 16, {0, -6, 0}, {0.5f, -0.1f, 10}, {540, 48}},
};

TEST(CameraConversions, TableOfScreensRectsAndPoints) {
  test::Harness h;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    h.engine().screen().setSize(c.screenW, c.screenH);
    SceneObject& o = h.make("cam");
    o.transform().setPosition(c.cameraAt);
    Camera& cam = o.addComponent<Camera>();
    cam.orthographicSize = c.size;
    cam.setRect(c.rect);
    cam.keepAspect(c.keptAspect);

    Vector3 v = cam.worldToViewport(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4);
    // Screen positions are in pixels, hence the wider tolerance than for viewport points.
    Vector3 s = cam.worldToScreen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.05);
    EXPECT_NEAR(s.y, c.screen.y, 0.05);

    // And back again, the way the game turns touches and viewport points into world points.
    Vector3 w = cam.viewportToWorld(c.viewport);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
    // A screen position has no depth of its own, so the distance from the camera is passed in as
    // z.
    Vector3 fromScreen = cam.screenToWorld({c.screen.x, c.screen.y, c.viewport.z});
    EXPECT_NEAR(fromScreen.x, c.world.x, 1e-3);
    EXPECT_NEAR(fromScreen.y, c.world.y, 1e-3);
    // Destruction takes effect at the end of a frame; the step clears this camera away before the
    // next row makes its own.
    h.engine().destroy(&o);
    h.step();
  }
}

// Leaves size and screen at their defaults, on which the expected numbers rest: half height 5 and
// a 9:16 window. The top left corner is then 2.8125 left of the camera and 5 above it, and z is
// -10 + 9.5 = -0.5.
TEST(CameraConversions, ViewportPointWithFarDepthKeepsTheDepthAsDistance) {
  test::Harness h;
  SceneObject& o = h.make("cam");
  o.transform().setPosition({1, 2, -10});
  Camera& cam = o.addComponent<Camera>();
  Vector3 w = cam.viewportToWorld({0, 1, 9.5f});
  EXPECT_NEAR(w.x, 1 - 2.8125f, 1e-4);
  EXPECT_NEAR(w.y, 7, 1e-4);
  EXPECT_NEAR(w.z, -0.5f, 1e-4);
}

TEST(MainCamera, FirstActiveTaggedOrMarkedCamera) {
  test::Harness h;
  EXPECT_EQ(Camera::mainCamera(), nullptr);
  SceneObject& plain = h.make("plain");
  plain.addComponent<Camera>();
  EXPECT_EQ(Camera::mainCamera(), nullptr);

  SceneObject& tagged = h.make("tagged");
  tagged.setTag("MainCamera");
  Camera& byTag = tagged.addComponent<Camera>();
  EXPECT_EQ(Camera::mainCamera(), &byTag);

  SceneObject& marked = h.make("marked");
  Camera& byFlag = marked.addComponent<Camera>();
  byFlag.main = true;
  // Both cameras qualify now, and the tagged one, made earlier, keeps its place.
  EXPECT_EQ(Camera::mainCamera(), &byTag);

  tagged.setActive(false);
  EXPECT_EQ(Camera::mainCamera(), &byFlag);
  tagged.setActive(true);
  // Switching off the component alone, with its object active, also takes the camera out of the
  // running.
  byTag.enabled = false;
  EXPECT_EQ(Camera::mainCamera(), &byFlag);

  // The tagged camera is still switched off and the plain one never qualified, so nothing is left
  // to return.
  h.engine().destroy(&marked);
  h.step();
  EXPECT_EQ(Camera::mainCamera(), nullptr);
}

struct LetterboxCase {
  int w, h;
  ViewportRect rect;
  float halfHeight;
};

// One camera and one letterbox live through all the window sizes, so each row also checks the
// change from the window before it.
TEST(Letterbox, KeepsNineBySixteenForEveryWindow) {
  test::Harness h;
  SceneObject& o = h.make("Main Camera");
  Camera& cam = o.addComponent<Camera>();
  cam.orthographicSize = 8;
  Letterbox& box = o.addComponent<Letterbox>();
  EXPECT_FLOAT_EQ(box.targetAspect, 9.f / 16.f);

  // A window wider than 9:16 narrows the rect: 1080 * 9 / 16 = 607.5 of 1920 pixels is 0.3164, and
  // half of the rest goes on either side. A taller one lowers it: 1125 wide needs 2000 of 2436
  // pixels.
  const LetterboxCase cases[] = {
      {1080, 1920, {0, 0, 1, 1}, 8},
      {540, 960, {0, 0, 1, 1}, 8},
      {1920, 1080, {0.341796875f, 0, 0.31640625f, 1}, 8},  // landscape: bars at the sides
      {1536, 2048, {0.125f, 0, 0.75f, 1}, 8},              // tablet 3:4
      {1080, 2400, {0, 0.1f, 1, 0.8f}, 8},                 // 9:20 phone: bars above and below
      {1125, 2436, {0, (1 - 2000.f / 2436) / 2, 1, 2000.f / 2436}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    h.engine().screen().setSize(c.w, c.h);
    ViewportRect r = cam.rect();
    EXPECT_NEAR(r.x, c.rect.x, 1e-5);
    EXPECT_NEAR(r.y, c.rect.y, 1e-5);
    EXPECT_NEAR(r.w, c.rect.w, 1e-5);
    EXPECT_NEAR(r.h, c.rect.h, 1e-5);
    EXPECT_NEAR(cam.viewHalfHeight(), c.halfHeight, 1e-4);
    // The world seen never changes: 9:16 of the authored height.
    EXPECT_NEAR(cam.viewHalfWidth(), 8 * 9.f / 16, 1e-4);
    EXPECT_NEAR(cam.aspect(), 9.f / 16, 1e-4);
  }
  o.setActive(false);
  o.setActive(true);
  // The last row left a tall window with a rect of full width, so the narrow rect can only come
  // from this resize.
  h.engine().screen().setSize(1920, 1080);
  EXPECT_NEAR(cam.rect().w, 0.31640625f, 1e-5) << "kept after reactivation";
  // Removes the letterbox component alone; the camera stays on its object.
  h.engine().destroy(&box);
  h.step();
  EXPECT_EQ(cam.rect(), (ViewportRect{0, 0, 1, 1})) << "a removed letterbox lets the view follow the screen";
}

// The screen has its size before either component exists and no frame is stepped, so the rect must
// be right without a later resize to prompt it.
TEST(Letterbox, WorksWhenAddedBeforeTheCamera) {
  test::Harness h;
  h.engine().screen().setSize(1920, 1080);
  SceneObject& o = h.make("Main Camera");
  o.addComponent<Letterbox>();
  Camera& cam = o.addComponent<Camera>();
  EXPECT_NEAR(cam.rect().w, 0.31640625f, 1e-5);
}

TEST(Letterbox, BorderCameraPaintsTheBarsBlackBehindTheView) {
  test::DrawFixture f(320, 180, 1.f);  // landscape: the 9:16 view is a pillar in the middle
  Camera& view = f.camera();
  view.background = {0, 0, 1, 1};
  Letterbox& box = view.object().addComponent<Letterbox>();

  SceneObject& borderObj = f.h().make("BorderCamera");
  borderObj.transform().setPosition({1000, 1000, 0});
  Camera& border = borderObj.addComponent<Camera>();
  border.background = {1, 1, 1, 1};
  // White and a late place in the drawing order are both wrong for a border camera, so the checks
  // below pass only if setBorderCamera replaces them.
  border.drawOrder = 5;
  // A stray sprite near the border camera must not show in the bars.
  f.sprite("stray", Sprite::solid(100, 100, {0, 1, 0, 1}), {1000, 1000, 0});
  box.setBorderCamera(&border);
  EXPECT_EQ(box.borderCamera.get(), &border);
  EXPECT_LT(border.drawOrder, view.drawOrder);
  // With no layer in its mask the border camera draws no sprites, which keeps the stray one out of
  // the bars.
  EXPECT_EQ(border.layerMask, 0);

  f.h().step();
  EXPECT_TRUE(test::near(f.renderer().pixel(5, 90), {0, 0, 0, 1})) << test::str(f.renderer().pixel(5, 90));
  EXPECT_TRUE(test::near(f.renderer().pixel(314, 90), {0, 0, 0, 1}));
  EXPECT_TRUE(test::near(f.renderer().pixel(160, 90), {0, 0, 1, 1})) << test::str(f.renderer().pixel(160, 90));
  // The pillar is 180 * 9 / 16 = 101.25 pixels wide around the middle: x from 109.4 to 210.6.
  EXPECT_TRUE(test::near(f.renderer().pixel(105, 90), {0, 0, 0, 1}));
  EXPECT_TRUE(test::near(f.renderer().pixel(113, 90), {0, 0, 1, 1}));
  EXPECT_TRUE(test::near(f.renderer().pixel(207, 90), {0, 0, 1, 1}));
  EXPECT_TRUE(test::near(f.renderer().pixel(215, 90), {0, 0, 0, 1}));
  // The border camera must not take over as the main one.
  EXPECT_EQ(Camera::mainCamera(), &view);
}

TEST(Letterbox, OnATallScreenTheBarsAreAboveAndBelow) {
  test::DrawFixture f(90, 200, 1.f);  // 9:20: the 9:16 view is 160 pixels high, from y 20 to 180
  Camera& view = f.camera();
  view.background = {0, 0, 1, 1};
  Letterbox& box = view.object().addComponent<Letterbox>();
  SceneObject& borderObj = f.h().make("BorderCamera");
  borderObj.transform().setPosition({1000, 1000, 0});
  box.setBorderCamera(&borderObj.addComponent<Camera>());
  // A sprite reaching past the top of the view is cut off at the bar.
  f.sprite("tall", Sprite::solid(50, 300, {1, 0, 0, 1}), {0, 1, 0});

  f.h().step();
  // Rows count from the bottom. 18 and 22 lie on either side of the view's lower edge at 20, 178
  // and 182 on either side of the upper one at 180; the red sprite covers the middle and the top
  // but does not reach down to 22.
  const struct {
    int y;
    Color c;
  } column[] = {{5, {0, 0, 0, 1}},   {18, {0, 0, 0, 1}},  {22, {0, 0, 1, 1}}, {100, {1, 0, 0, 1}},
                {178, {1, 0, 0, 1}}, {182, {0, 0, 0, 1}}, {195, {0, 0, 0, 1}}};
  for (const auto& p : column)
    EXPECT_TRUE(test::near(f.renderer().pixel(45, p.y), p.c))
        << "y " << p.y << ": " << test::str(f.renderer().pixel(45, p.y));
  // The top of the view is the top of the world the 9:16 frame shows.
  Vector3 top = view.worldToScreen({0, 1, 0});
  EXPECT_NEAR(top.y, 180, 0.01);
}

}  // namespace
}  // namespace bw
