#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/input/TouchTracker.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Window.h"

namespace bw {
namespace {

using test::DrawFixture;

// A window of 540 x 960 points, as the desktop opens it, drawn at one or two pixels a point.
struct Density {
  const char* name;
  int pixelWidth, pixelHeight;
};

class HighDensity : public ::testing::TestWithParam<Density> {};

// Pixels (0xRRGGBBAA) of a picture baked for the game's reference screen of 1080 x 1920.
std::shared_ptr<Sprite> baked(int w, int h) {
  std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A sprite's outline: see-through around it.
      const bool inside = x > 2 && y > 2 && x < w - 3 && y < h - 3;
      px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = !inside ? 0u : (x + y) % 2 ? 0xFF2020FFu : 0x20FF20FFu;
    }
  auto s = Sprite::fromPixels(w, h, px.data(), "baked");
  s->setPixelsPerUnit(100);
  return s;
}

TEST_P(HighDensity, PicturesAreDrawnAtTheDrawablesScale) {
  const Density& d = GetParam();
  // The game's camera: 19.2 world units tall, however many pixels the window has.
  DrawFixture f(d.pixelWidth, d.pixelHeight, 9.6f);
  f.camera().background = {0, 0, 0, 1};
  f.sprite("hero", baked(160, 140), {0, 0, 0});
  f.h().step(3);
  const float k = float(d.pixelHeight) / 19.2f;  // pixels per world unit
  // The picture spans 1.6 x 1.4 world units, so 1.6 k pixels across on any screen.
  const Vector3 left = f.camera().worldToScreen({-0.8f, 0, 0}), right = f.camera().worldToScreen({0.8f, 0, 0});
  EXPECT_NEAR(right.x - left.x, 1.6f * k, 0.5f);
  const bool ownSize = d.pixelHeight == 1920;
  // At the density it was baked for it is copied as it is; elsewhere it is kept resampled once to
  // the pixels it lands on, not resampled on every frame.
  EXPECT_EQ(f.renderer().madeUpCount(), ownSize ? 0u : 1u);
  EXPECT_NE(f.at({0.2f, 0.1f, 0}).g + f.at({0.2f, 0.1f, 0}).r, 0.f) << "drawn";
  EXPECT_EQ(f.at({1.2f, 0, 0}).g, 0.f) << "and nothing beyond it";
}

TEST_P(HighDensity, AClickLandsOnTheWorldPointUnderItAtEveryDensity) {
  const Density& d = GetParam();
  DrawFixture f(d.pixelWidth, d.pixelHeight, 9.6f);
  const PointerSpace space{540, 960, d.pixelWidth, d.pixelHeight};
  struct Click {
    int x, y;       // window points, from the top-left
    Vector2 world;  // where it lands: 50 points a world unit at 540 x 960
  };
  const Click clicks[] = {{270, 480, {0.01f, -0.01f}}, {0, 0, {-5.39f, 9.59f}}, {539, 959, {5.39f, -9.59f}}, {135, 720, {-2.69f, -4.81f}}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TouchTracker touches;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = c.x;
    e.button.y = c.y;
    touches.handle(e, space);
    const FrameInput in = touches.sample(1);
    ASSERT_EQ(in.touches.size(), 1u);
    // In drawable pixels from the bottom-left, at the window's own pixels per point.
    EXPECT_NEAR(in.touches[0].x, (float(c.x) + 0.5f) * Window::pixelsPerPoint(d.pixelWidth, 540), 1e-3f);
    EXPECT_NEAR(in.touches[0].y, (959.5f - float(c.y)) * Window::pixelsPerPoint(d.pixelHeight, 960), 1e-3f);
    // Which the camera turns into the world point under the pointer.
    const Vector3 world = f.camera().screenToWorld({in.touches[0].x, in.touches[0].y, 0});
    EXPECT_NEAR(world.x, c.world.x, 0.011f);
    EXPECT_NEAR(world.y, c.world.y, 0.011f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HighDensity,
                         ::testing::Values(Density{"OnePixelAPoint", 540, 960}, Density{"TwoPixelsAPoint", 1080, 1920}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace bw
