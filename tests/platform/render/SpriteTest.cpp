/*
 * Checks that pictures become sprites with the right pixels, size and pivot, and that what is
 * drawn can be read back. Plain tests use a Harness to count warnings; the drawing tests put a
 * sprite into a DrawFixture, step the engine once so that a frame exists, and then probe colours
 * at world positions or save the frame as a PNG and load it again.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/render/RenderFixture.h"
#include "platform/render/Sprite.h"
#include "support/Files.h"

namespace bw {
namespace {

std::filesystem::path scratch(const std::string& name) { return test::scratchFile("bw-render", name); }

// The pitch is in bytes, so the row offset is added to a byte pointer before the cast; x then
// counts 4-byte pixels. The surface must be 32 bits a pixel, and x and y are not range-checked.
std::uint32_t argbAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST(Sprite, LoadsAPngWithoutAWindow) {
  // A 4 x 2 picture: top row red, bottom row half-transparent blue.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  for (int x = 0; x < 4; ++x) {
    reinterpret_cast<std::uint32_t*>(s->pixels)[x] = 0xFFFF0000u;
    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + s->pitch)[x] = 0x800000FFu;
  }
  const auto path = scratch("two-rows.png");
  ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);

  test::Harness h;
  auto sprite = Sprite::load(path);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(h.warnings(), 0);
  EXPECT_EQ(sprite->width(), 4);
  EXPECT_EQ(sprite->height(), 2);
  EXPECT_EQ(sprite->name(), "two-rows");
  EXPECT_EQ(argbAt(sprite->surface(), 1, 0), 0xFFFF0000u);
  EXPECT_EQ(argbAt(sprite->surface(), 1, 1), 0x800000FFu);
  // Four pixels making 0.04 units means 100 pixels a unit by default; at 2 a unit the same picture
  // is 4 / 2 = 2 units wide.
  EXPECT_FLOAT_EQ(sprite->worldSize().x, 0.04f);
  sprite->setPixelsPerUnit(2);
  EXPECT_FLOAT_EQ(sprite->worldSize().x, 2.f);
  EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
}

TEST(Sprite, UnreadableFilesGiveNothingAndOneWarningEach) {
  test::Harness h;
  const auto notPng = scratch("not-a-picture.png");
  {
    std::FILE* f = std::fopen(notPng.string().c_str(), "w");
    std::fputs("hello", f);
    std::fclose(f);
  }
  EXPECT_EQ(Sprite::load(notPng), nullptr);
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_EQ(Sprite::load(scratch("absent.png")), nullptr);
  EXPECT_EQ(h.warnings(), 2);
}

TEST(Sprite, RegionsShareThePicture) {
  test::Harness h;
  auto sheet = Sprite::solid(64, 32, Color::white());
  auto right = sheet->region({32, 0, 32, 32}, {0, 0});
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->surface(), sheet->surface());
  EXPECT_EQ(right->width(), 32);
  EXPECT_EQ(right->rect(), (Sprite::Rect{32, 0, 32, 32}));
  EXPECT_EQ(right->pivot(), (Vector2{0, 0}));
  // Clipped to the picture; nothing at all when wholly outside it.
  EXPECT_EQ(sheet->region({48, 16, 100, 100})->rect(), (Sprite::Rect{48, 16, 16, 16}));
  EXPECT_EQ(sheet->region({64, 0, 10, 10}), nullptr);
  // The one warning is for the region starting at x = 64, just past the last column; cutting 100 x
  // 100 down to 64 - 48 = 16 by 32 - 16 = 16 gave none.
  EXPECT_EQ(h.warnings(), 1);
}

TEST(Sprite, RegionDrawsOnlyItsPart) {
  test::DrawFixture f;
  // Left half red, right half blue, 200 x 100.
  std::vector<std::uint32_t> px(200 * 100);
  // fromPixels takes rows from a flat array with red in the top byte and alpha in the lowest,
  // unlike the ARGB order argbAt reads.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) px[y * 200 + x] = x < 100 ? 0xFF0000FFu : 0x0000FFFFu;
  auto sheet = Sprite::fromPixels(200, 100, px.data());
  // The region is 100 pixels, or one unit, wide about the origin, so it ends at 0.5. Drawing the
  // whole sheet instead would show red at -0.4 and blue at 0.6.
  f.sprite("right part", sheet->region({100, 0, 100, 100}), {0, 0, 0});
  f.h().step();
  EXPECT_TRUE(test::near(f.at({-0.4f, 0, 0}), {0, 0, 1, 1}));
  EXPECT_TRUE(test::near(f.at({0.4f, 0, 0}), {0, 0, 1, 1}));
  EXPECT_TRUE(test::near(f.at({0.6f, 0, 0}), {0, 0, 0, 1}));
}

TEST(Sprite, PivotIsWhereTheObjectStands) {
  test::DrawFixture f;
  auto s = Sprite::solid(50, 50, {0, 1, 0, 1});
  // The pivot is a fraction of the sprite's size: with (0, 0) the 50-pixel block covers 0 to 0.5
  // on both axes, and -0.1 falls outside.
  s->setPivot({0, 0});
  f.sprite("corner", s, {0, 0, 0});
  f.h().step();
  EXPECT_TRUE(test::near(f.at({0.25f, 0.25f, 0}), {0, 1, 0, 1}));
  EXPECT_TRUE(test::near(f.at({-0.1f, 0.25f, 0}), {0, 0, 0, 1}));
  EXPECT_TRUE(test::near(f.at({0.25f, -0.1f, 0}), {0, 0, 0, 1}));
}

TEST(Screenshot, WritesAPngOfTheCurrentFrame) {
  test::DrawFixture f(120, 80, 1.f);
  f.camera().background = {0, 0, 1, 1};
  f.sprite("red block", Sprite::solid(50, 50, {1, 0, 0, 1}), {-0.6f, 0, 0});
  f.h().step();
  const auto path = scratch("shot.png");
  // An earlier run's file would let the load below succeed without this call having written
  // anything.
  std::filesystem::remove(path);
  ASSERT_TRUE(f.renderer().screenshot(path));

  SDL_Surface* raw = IMG_Load(path.string().c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  // The PNG decoder picks its own pixel format, while argbAt needs 32-bit ARGB.
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 120);
  EXPECT_EQ(shot->h, 80);
  // 40 pixels a unit: the half-unit block is 20 pixels across, centred 24 pixels left of the middle.
  EXPECT_EQ(argbAt(shot, 36, 40), 0xFFFF0000u);
  EXPECT_EQ(argbAt(shot, 100, 10), 0xFF0000FFu);
  SDL_FreeSurface(shot);

  EXPECT_FALSE(f.renderer().screenshot(scratch("no/such/dir/shot.png")));
  EXPECT_EQ(f.h().warnings(), 1);
}

TEST(Renderer, OffscreenSetsTheScreenSizeOfTheEngineThatDrawsIntoIt) {
  test::Harness h;
  test::Harness other;
  std::string error;
  auto r = Renderer::offscreen(300, 500, error);
  ASSERT_NE(r, nullptr) << error;
  EXPECT_EQ(h.engine().screen().width(), Screen::kReferenceWidth) << "no engine draws into it yet";
  // Adding the Drawing is what passes the renderer's size to this engine's screen; the other
  // engine keeps the reference size.
  h.engine().addSystem(std::make_unique<Drawing>(r.get()));
  EXPECT_EQ(h.engine().screen().width(), 300);
  EXPECT_EQ(h.engine().screen().height(), 500);
  EXPECT_EQ(other.engine().screen().width(), Screen::kReferenceWidth);
  EXPECT_EQ(other.engine().screen().height(), Screen::kReferenceHeight);
  EXPECT_TRUE(r->isSoftware());
  EXPECT_EQ(Renderer::offscreen(0, 10, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace bw
