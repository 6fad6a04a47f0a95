/*
 * Checks the helpers that keep a point on the screen and give objects their depth, and the
 * component that fits the camera to narrow screens. Most of it is driven by tables, with the
 * case's name or tag put in the failure trace. An orthographic camera shows its size above and
 * below its centre, and that size times width over height to either side, so the screen and the
 * camera together decide the expected numbers. Clamp and fit cases each get a harness of their own
 * with the screen set before the camera is made, so no case sees another's view.
 */
#include "core/Utilities.h"

#include <gtest/gtest.h>

#include "core/AspectRatio.h"
#include "platform/io/Screen.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The camera belongs to the harness's scene, so the reference is good only as long as the harness
// lives. It is also marked as the main camera.
Camera& makeCamera(test::Harness& h, Vector3 at, float size) {
  SceneObject& o = h.make("Main Camera");
  o.transform().setPosition(at);
  Camera& camera = o.addComponent<Camera>();
  camera.orthographicSize = size;
  camera.main = true;
  return camera;
}

struct ClampCase {
  const char* what;
  int screenW, screenH;
  // The camera's x and y shift the edges of the view, but not the fixed sideways bound, which
  // stays about the world's origin.
  Vector3 cameraAt;
  Vector3 point;
  Vector3 expected;
};

// Orthographic size 9.6: on 9:16 the view is 10.8 x 19.2 world units (x within ±5.4); on 16:9 it
// is 34.13 wide (±17.07), so the fixed ±6.9 bound is what stops the hero there.
const ClampCase kClampCases[] = {
    {"inside stays", 1080, 1920, {0, 0, -10}, {1.5f, -3, -0.5f}, {1.5f, -3, -0.5f}},
    {"left of the view comes to the left edge at the same height",
     1080,
     1920,
     {0, 0, -10},
     {-10, 2, -0.5f},
     {-5.4f, 2, -0.5f}},
    {"right of the view comes to the right edge", 1080, 1920, {0, 0, -10}, {8, -1, -0.5f}, {5.4f, -1, -0.5f}},
    {"above the view comes to the top edge", 1080, 1920, {0, 0, -10}, {1, 15, -0.5f}, {1, 9.6f, -0.5f}},
    {"below and right comes to the corner", 1080, 1920, {0, 0, -10}, {20, -20, 0}, {5.4f, -9.6f, 0}},
    {"on the edge stays", 1080, 1920, {0, 0, -10}, {-5.4f, 9.6f, 0}, {-5.4f, 9.6f, 0}},
    {"z is kept whatever it is", 1080, 1920, {0, 0, -10}, {-30, 0, 3.25f}, {-5.4f, 0, 3.25f}},
    {"a point behind the camera keeps its z too", 1080, 1920, {0, 0, -10}, {0, 0, -12}, {0, 0, -12}},
    {"moved camera clamps to its own view", 1080, 1920, {2, 100, -10}, {0, 0, -0.5f}, {0, 90.4f, -0.5f}},
    {"wide screen: inside the view at 7.5 becomes 6.9", 1920, 1080, {0, 0, -10}, {7.5f, 1, -0.5f}, {6.9f, 1, -0.5f}},
    {"wide screen: left side too", 1920, 1080, {0, 0, -10}, {-8, 1, -0.5f}, {-6.9f, 1, -0.5f}},
    {"wide screen: past the view, the fixed bound still wins", 1920, 1080, {0, 0, -10}, {40, 20, 0}, {6.9f, 9.6f, 0}},
    {"wide screen: inside the fixed bound stays", 1920, 1080, {0, 0, -10}, {6.8f, 0, 0}, {6.8f, 0, 0}},
    {"the fixed bound is about the world, not the camera", 1920, 1080, {10, 0, -10}, {12, 0, 0}, {6.9f, 0, 0}},
};

// Two limits act on x, the view and the fixed bound. With the camera at x = 10 on 16:9 the view
// runs from about -7.07 to 27.07, so 12 is inside it, yet the fixed bound brings it to 6.9. With
// the camera at (2, 100) on 9:16 the view covers x from -3.4 to 7.4 and y from 90.4 up, so (0, 0)
// moves only in y, to 90.4.
TEST(UtilitiesClampToScreen, TableOfPointsScreensAndCameras) {
  for (const auto& c : kClampCases) {
    SCOPED_TRACE(c.what);
    test::Harness h;
    h.engine().screen().setSize(c.screenW, c.screenH);
    Camera& camera = makeCamera(h, c.cameraAt, 9.6f);
    const Vector3 got = Utilities::ClampToScreen(c.point, camera);
    EXPECT_NEAR(got.x, c.expected.x, 1e-4);
    EXPECT_NEAR(got.y, c.expected.y, 1e-4);
    // Exact, unlike x and y: z takes no part in the clamping and must come back untouched.
    EXPECT_EQ(got.z, c.point.z);
  }
}

// Tags are matched with their case, so "fly" gets the default depth 0 that tags without an entry
// get, while "Fly" gets -0.1.
TEST(UtilitiesGetZPosition, DepthByTag) {
  const struct {
    const char* tag;
    float z;
  } kCases[] = {
      {"ScorpionSnake", -0.1f},
      {"Fly", -0.1f},
      {"Villager", -0.12f},
      {"Bubble", -0.2f},
      {"Player", 0.f},
      {"Boss", 0.f},
      {"", 0.f},
      {"fly", 0.f},
  };
  test::Harness h;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tag);
    SceneObject& o = h.make("thing");
    o.setTag(c.tag);
    EXPECT_EQ(Utilities::GetZPosition(o), c.z);
  }
}

struct AspectCase {
  const char* what;
  int screenW, screenH;
  float expectedSize;
};

// 9:16 is 0.5625. A 1080 x 2400 phone is 0.45: q = 0.8, so 9.6 becomes 12 and the view keeps the
// 10.8 world units of width the scenes are laid out for.
const AspectCase kAspectCases[] = {
    {"narrow phone shows more height", 1080, 2400, 12.f},
    {"the same shape at another resolution", 720, 1600, 12.f},
    {"a little narrower than 9:16", 1080, 2160, 9.6f * 0.5625f / 0.5f},
    {"exactly 9:16 is unchanged", 1080, 1920, 9.6f},
    {"9:16 at another resolution is unchanged", 1440, 2560, 9.6f},
    {"a tablet, wider than 9:16, is unchanged", 1536, 2048, 9.6f},
    {"landscape is unchanged", 1920, 1080, 9.6f},
};

// The new size is the old one divided by q, the screen's shape over 9:16, and only when q is below
// 1. For 1080 x 2160 the shape is 0.5 and q about 0.889, so 9.6 becomes 10.8, and half the width
// is 10.8 x 0.5 = 5.4 as on 9:16.
TEST(AspectRatio, FitsNarrowScreensOnItsFirstFrame) {
  for (const auto& c : kAspectCases) {
    SCOPED_TRACE(c.what);
    test::Harness h;
    h.engine().screen().setSize(c.screenW, c.screenH);
    Camera& camera = makeCamera(h, {0, 0, -10}, 9.6f);
    camera.object().addComponent<AspectRatio>();
    EXPECT_EQ(camera.orthographicSize, 9.6f) << "nothing happens before the first frame";
    h.step();
    EXPECT_NEAR(camera.orthographicSize, c.expectedSize, 1e-4);
    // Never less width than the 9:16 frame shows.
    EXPECT_GE(camera.viewHalfWidth(), 5.4f - 1e-4f);
    // Fitting again on each frame would keep enlarging the view: on the 0.45 phone 12 would become
    // 15 in the next frame.
    h.step(3);
    EXPECT_NEAR(camera.orthographicSize, c.expectedSize, 1e-4) << "the fit is made once";
  }
}

TEST(AspectRatio, LeavesALetterboxedCameraAloneAndWarnsWithoutACamera) {
  test::Harness h;
  h.engine().screen().setSize(1080, 2400);
  Camera& camera = makeCamera(h, {0, 0, -10}, 9.6f);
  // On this screen the size would otherwise become 12. With the aspect held at 9:16, half the
  // width is already 9.6 x 0.5625 = 5.4.
  camera.keepAspect(9.f / 16.f);
  camera.object().addComponent<AspectRatio>();
  h.make("No Camera").addComponent<AspectRatio>();
  h.step();
  // The letterbox alone already shows the whole 9:16 frame's width; fitting it again would shrink
  // the scene inside its bars.
  EXPECT_EQ(camera.orthographicSize, 9.6f);
  EXPECT_NEAR(camera.viewHalfWidth(), 5.4f, 1e-4);
  // The component looks for a camera on its own object and does not fall back on the scene's main
  // camera, so the second object causes the one warning, which names it.
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(h.log().contains("No Camera"));
}

}  // namespace
}  // namespace bw
