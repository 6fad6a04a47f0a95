#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/RenderFixture.h"

namespace bw {
namespace {

using test::DrawFixture;

// Pixels (0xRRGGBBAA) of a picture whose alpha runs through every value along the rows, over
// colours that change across it; `seeThroughCorner` clears its top-left quarter.
std::vector<std::uint32_t> everyAlpha(int w, int h, bool seeThroughCorner = false) {
  std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = std::uint32_t(x * 7 + y * 3) & 0xFF;
      // Long opaque and see-through stretches too, as a real picture has.
      if (y % 5 == 0) a = 255;
      if (y % 7 == 0) a = 0;
      if (seeThroughCorner && x < w / 2 && y < h / 2) a = 0;
      const std::uint32_t r = std::uint32_t(x * 5) & 0xFF, g = std::uint32_t(y * 9) & 0xFF, b = std::uint32_t(x + y) & 0xFF;
      px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = r << 24 | g << 16 | b << 8 | a;
    }
  }
  return px;
}

std::shared_ptr<Sprite> picture(int w, int h, const std::vector<std::uint32_t>& px, const char* name) {
  auto s = Sprite::fromPixels(w, h, px.data(), name);
  s->setPixelsPerUnit(100);
  return s;
}

// An opaque picture with a pattern, so that what is blended over it varies from pixel to pixel.
std::shared_ptr<Sprite> opaqueGround(int w, int h) {
  std::vector<std::uint32_t> px = everyAlpha(w, h);
  for (auto& p : px) p |= 0xFFu;
  return picture(w, h, px, "ground");
}

int differing(SDL_Surface* a, SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch);
    const auto* rb = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch);
    for (int x = 0; x < a->w; ++x) n += ra[x] != rb[x];
  }
  return n;
}

struct CoverCase {
  const char* name;
  int w, h;             // of the picture over the camera's background, in pixels (the view is 200 x 200)
  float x;              // where its middle is, in world units
  float alpha;          // its colour's alpha
  bool seeThroughCorner;
  bool opaque;          // every pixel opaque
  std::uint64_t filled; // pixels of background filled each frame when what is covered is left out
};

class FillsUnderCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(FillsUnderCover, AreLeftOutAndTheFrameIsTheSame) {
  const CoverCase& c = GetParam();
  auto frameOf = [&](bool leaveOut, std::uint64_t& filled) {
    DrawFixture f;
    f.renderer().leaveOutCovered(leaveOut);
    // Every frame drawn, none left as it was.
    f.renderer().keepStill(false);
    f.camera().background = {0.2f, 0.3f, 0.4f, 1};
    std::vector<std::uint32_t> px = everyAlpha(c.w, c.h, c.seeThroughCorner);
    if (c.opaque)
      for (auto& p : px) p |= 0xFFu;
    auto& r = f.sprite("cover", picture(c.w, c.h, px, "cover"), {c.x, 0, 0});
    r.color = {1, 1, 1, c.alpha};
    f.h().step(2);
    const std::uint64_t before = f.renderer().pixelsFilled();
    f.h().step();
    filled = f.renderer().pixelsFilled() - before;
    return f.renderer().capture();
  };
  std::uint64_t leftOut = 0, all = 0;
  auto a = frameOf(true, leftOut);
  auto b = frameOf(false, all);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(all, 200u * 200u) << "without leaving anything out the whole view is filled";
  EXPECT_EQ(leftOut, c.filled);
  EXPECT_EQ(differing(a.get(), b.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FillsUnderCover,
                         ::testing::Values(
                             // An opaque ground over the whole view: no background is filled.
                             CoverCase{"OpaqueOverAll", 200, 200, 0, 1, false, true, 0},
                             // Over the left half: only the right half is.
                             CoverCase{"OpaqueOverHalf", 100, 200, -0.5f, 1, false, true, 100u * 200u},
                             // Off the view's edge, it still covers what it can.
                             CoverCase{"OpaqueHangingOver", 300, 200, 1.0f, 1, false, true, 50u * 200u},
                             // Faded, it lets the background through.
                             CoverCase{"OpaqueFaded", 200, 200, 0, 0.5f, false, true, 200u * 200u},
                             // With see-through parts, it covers nothing.
                             CoverCase{"SeeThrough", 200, 200, 0, 1, true, false, 200u * 200u}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(StraightCopies, AnOpaquePictureAtItsOwnSizeIsKeptInTheFramesLayoutAndDrawsTheSame) {
  struct Case {
    const char* what;
    Color tint;
    std::size_t kept;
  };
  const Case cases[] = {{"untinted", {1, 1, 1, 1}, 1}, {"tinted", {0.6f, 0.9f, 0.3f, 1}, 1}, {"faded: blended as ever", {1, 1, 1, 0.6f}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frameOf = [&](bool keep, std::size_t& kept) {
      DrawFixture f;
      f.renderer().keepMadeUp(keep);
      f.camera().background = {0.2f, 0.3f, 0.4f, 1};
      auto& r = f.sprite("ground", opaqueGround(160, 120), {0.05f, -0.1f, 0});
      r.color = c.tint;
      f.h().step(3);
      kept = f.renderer().madeUpCount();
      return f.renderer().capture();
    };
    std::size_t kept = 0, plain = 0;
    auto a = frameOf(true, kept);
    auto b = frameOf(false, plain);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(plain, 0u);
    EXPECT_EQ(differing(a.get(), b.get()), 0);
  }
}

struct RunsCase {
  const char* name;
  Vector3 at;     // of the picture's middle
  Vector3 scale;  // its object's scale
  float turn;     // degrees
  ViewportRect rect;
  Color tint;
};

class RunsDraw : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RunsDraw, TheSameBitsAsSdlsBlend) {
  const RunsCase& c = GetParam();
  auto frameOf = [&](bool runs, bool& drew) {
    DrawFixture f;
    f.renderer().drawRuns(runs);
    f.camera().background = {0.1f, 0.5f, 0.3f, 1};
    f.camera().setRect(c.rect);
    f.sprite("ground", opaqueGround(120, 200), {-0.4f, 0, 1});
    auto& r = f.sprite("picture", picture(130, 90, everyAlpha(130, 90), "picture"), c.at);
    r.transform().setLocalScale(c.scale);
    r.transform().setRotationDegrees({0, 0, c.turn});
    r.color = c.tint;
    // Drawn a few frames, so that a scaled or turned picture is kept made up.
    f.h().step(3);
    drew = f.renderer().drawsRuns();
    return f.renderer().capture();
  };
  bool withRuns = false, without = true;
  auto a = frameOf(true, withRuns);
  auto b = frameOf(false, without);
  ASSERT_TRUE(a && b);
#if !defined(__EMSCRIPTEN__)
  // The desktop's SDL blends as ours does: the runs are drawn there.
  EXPECT_TRUE(withRuns);
#endif
  EXPECT_FALSE(without);
  EXPECT_EQ(differing(a.get(), b.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsDraw,
                         ::testing::Values(RunsCase{"OwnSize", {0.1f, 0.05f, 0}, {1, 1, 1}, 0, {}, {1, 1, 1, 1}},
                                           RunsCase{"OffTheTopLeft", {-0.8f, 0.85f, 0}, {1, 1, 1}, 0, {}, {1, 1, 1, 1}},
                                           RunsCase{"OffTheRight", {0.9f, -0.3f, 0}, {1, 1, 1}, 0, {}, {1, 1, 1, 1}},
                                           RunsCase{"InANarrowCamera", {0, 0, 0}, {1, 1, 1}, 0, {0.3f, 0.2f, 0.35f, 0.5f},
                                                    {1, 1, 1, 1}},
                                           RunsCase{"ShrunkMadeUp", {0.2f, 0.1f, 0}, {0.6f, 0.7f, 1}, 0, {}, {1, 1, 1, 1}},
                                           RunsCase{"TurnedMadeUp", {0, 0, 0}, {0.8f, 0.8f, 1}, 33, {}, {1, 1, 1, 1}},
                                           // Tinted or faded, SDL blends it itself.
                                           RunsCase{"Tinted", {0, 0, 0}, {1, 1, 1}, 0, {}, {1, 0.5f, 0.8f, 0.7f}}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace bw
