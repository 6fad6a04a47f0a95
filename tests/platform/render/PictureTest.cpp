/*
 * Checks a picture's life from file to screen: its size is read first, its pixels when they are
 * needed, and they are dropped once a texture holds them. The helpers write real PNGs or bare
 * headers into a scratch folder, and the tests load these as sprites, step frames and look at the
 * colours, read counts and warnings that result. The last test builds small device folders to
 * check how a graphics card is detected.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/Picture.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "support/Files.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) { return test::scratchFile("bw-picture", name); }

// A picture of `w` x `h` pixels of one colour (0xAARRGGBB), saved as PNG.
fs::path savePng(const std::string& name, int w, int h, std::uint32_t argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_NE(s, nullptr);
  // SDL_FillRect takes a raw pixel in the surface's own format, so the ARGB value needs no
  // mapping.
  SDL_FillRect(s, nullptr, argb);
  const fs::path path = scratch(name);
  EXPECT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  return path;
}

std::uint32_t argbAt(const SDL_Surface* s, int x, int y) {
  // The pitch counts bytes and may exceed the row's width, so the row is found on a byte pointer
  // before the cast to 32-bit pixels.
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A PNG signature and header chunk claiming `w` x `h`, and nothing after it.
std::string headerOnly(std::uint32_t w, std::uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the leading zero bytes, which would otherwise end the string at
  // once. The chunk announces 13 bytes of data: two sizes of four bytes and the five added last.
  b += std::string("\0\0\0\x0dIHDR", 8);
  // PNG stores numbers with the highest byte first, so 100000 becomes 00 01 86 A0.
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
  b += std::string("\x08\x06\0\0\0", 5);
  return b;
}

TEST(Picture, AFileIsReadForItsSizeAndItsPixelsOnlyWhenAsked) {
  test::Harness h;
  const auto path = savePng("green.png", 30, 20, 0xFF00FF00u);
  auto sprite = Sprite::load(path);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width(), 30);
  EXPECT_EQ(sprite->pictureHeight(), 20);
  EXPECT_FALSE(sprite->picture()->hasPixels());
  ASSERT_NE(sprite->surface(), nullptr);
  EXPECT_TRUE(sprite->picture()->hasPixels());
  EXPECT_EQ(argbAt(sprite->surface(), 29, 19), 0xFF00FF00u);
  EXPECT_EQ(h.warnings(), 0);
}

TEST(Picture, OnceItsTextureIsMadeAFilePictureLetsGoOfItsPixelsAndCanReadThemAgain) {
  test::DrawFixture f;
  auto fromFile = Sprite::load(savePng("red.png", 100, 100, 0xFFFF0000u));
  ASSERT_NE(fromFile, nullptr);
  auto madeInCode = Sprite::solid(100, 100, {0, 0, 1, 1});
  f.sprite("from file", fromFile, {-0.5f, 0, 0});
  f.sprite("made in code", madeInCode, {0.5f, 0, 0});
  f.h().step();
  EXPECT_TRUE(test::near(f.at({-0.5f, 0, 0}), {1, 0, 0, 1}));
  EXPECT_TRUE(test::near(f.at({0.5f, 0, 0}), {0, 0, 1, 1}));
  EXPECT_FALSE(fromFile->picture()->hasPixels());
  EXPECT_EQ(fromFile->picture()->reads(), 1);
  // A picture made in code has no file to read again, so it must keep its pixels to survive a lost
  // texture.
  EXPECT_TRUE(madeInCode->picture()->hasPixels());
  f.h().step();
  EXPECT_EQ(fromFile->picture()->reads(), 1);

  // A lost device: every texture is made again, from the file once more.
  f.renderer().dropTextures();
  f.h().step();
  EXPECT_TRUE(test::near(f.at({-0.5f, 0, 0}), {1, 0, 0, 1}));
  EXPECT_EQ(fromFile->picture()->reads(), 2);
  EXPECT_EQ(argbAt(fromFile->surface(), 50, 50), 0xFFFF0000u);
  EXPECT_EQ(f.h().warnings(), 0);
}

TEST(Picture, FilesThatAreNotPicturesTheGameTakesAreRefusedWithTheReason) {
  const std::string tooWide = "more than the " + std::to_string(Picture::kMaxSide) + " a side";
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"text.png", "hello", "is not a PNG picture"},
      {"cut.png", headerOnly(4, 4).substr(0, 20), "is not a PNG picture"},
      {"empty.png", headerOnly(0, 4), "of no pixels"},
      {"wide.png", headerOnly(std::uint32_t(Picture::kMaxSide) + 1, 4), tooWide},
      {"tall.png", headerOnly(4, 100000), tooWide},
  };
  // Cut to 20 bytes, cut.png ends after its width: 8 of signature, 8 of chunk length and name, 4
  // of width. The wide picture is a single pixel over the limit.
  for (const auto& c : cases) {
    test::Harness h;
    const auto path = scratch(c.name);
    writeBytes(path, c.bytes);
    EXPECT_EQ(Sprite::load(path), nullptr) << c.name;
    EXPECT_EQ(h.warnings(), 1) << c.name;
    EXPECT_TRUE(h.log().contains(c.reason)) << c.name;
  }
}

TEST(Picture, AFileThatNoLongerDecodesShowsTheCheckerboardAndWarnsOnce) {
  test::DrawFixture f(200, 200);
  const auto path = scratch("broken.png");
  writeBytes(path, headerOnly(100, 100));
  auto sprite = Sprite::load(path);
  // The header alone is valid, so loading succeeds; the missing pixel data shows only when the
  // frame needs them.
  ASSERT_NE(sprite, nullptr);
  f.sprite("broken", sprite, {0, 0, 0});
  f.h().step();
  // The magenta square at the picture's top-left corner.
  EXPECT_TRUE(test::near(f.at({-0.4f, 0.4f, 0}), {1, 0, 1, 1}));
  // At 100 pixels a unit this is 40 pixels in from the left edge, past the magenta square that
  // covers the point 10 pixels in.
  EXPECT_TRUE(test::near(f.at({-0.1f, 0.4f, 0}), {0, 0, 0, 1}));
  // Dropping the textures makes the next frame need the pixels again, and that second failure must
  // add no warning.
  f.renderer().dropTextures();
  f.h().step();
  EXPECT_EQ(f.h().warnings(), 1);
  EXPECT_TRUE(f.h().log().contains("broken.png"));
}

TEST(RendererChoice, AGraphicsCardIsKnownByItsDevices) {
  const fs::path root = scratch("devices");
  const struct {
    const char* file;
    bool card;
  } cases[] = {
      {nullptr, false}, {"dri/by-path", false}, {"dri/renderD128", true}, {"dri/card0", true}, {"nvidiactl", true},
  };
  for (const auto& c : cases) {
    // Starting from an empty folder keeps one case's device from being found in the next.
    fs::remove_all(root);
    fs::create_directories(root);
    if (c.file) {
      fs::create_directories((root / c.file).parent_path());
      writeBytes(root / c.file, "");
    }
    EXPECT_EQ(Renderer::hasGraphicsDevice(root), c.card) << (c.file ? c.file : "no devices");
  }
}

}  // namespace
}  // namespace bw
