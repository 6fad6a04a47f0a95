/*
 * Builds sprites, which are rectangles onto a shared picture, from PNG files, surfaces, raw pixels
 * or one colour. In-memory pixels narrow down to one path: solid fills a buffer for fromPixels,
 * and both fromPixels and fromSurface make an ARGB8888 surface that adopt turns into a picture.
 * load gets its picture from Picture::fromFile instead, and region puts a further sprite on a
 * picture that already exists.
 */
#include "platform/render/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/io/Log.h"
#include "platform/render/Picture.h"

namespace bw {

namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

Sprite::Sprite(Key, std::shared_ptr<Picture> picture, Rect rect, std::string name)
    : picture_(std::move(picture)), rect_(rect), width_(rect.w), height_(rect.h), name_(std::move(name)) {}

Sprite::~Sprite() = default;

int Sprite::pictureWidth() const { return picture_ ? picture_->width() : 0; }
int Sprite::pictureHeight() const { return picture_ ? picture_->height() : 0; }
SDL_Surface* Sprite::surface() const { return picture_ ? picture_->pixels() : nullptr; }

// Takes a non-null ARGB8888 surface and passes it on to the picture; callers don't free it
// afterwards.
std::shared_ptr<Sprite> Sprite::adopt(SDL_Surface* converted, std::string name) {
  Rect whole{0, 0, converted->w, converted->h};
  return std::make_shared<Sprite>(Key{}, Picture::adopt(converted), whole, std::move(name));
}

std::shared_ptr<Sprite> Sprite::load(const std::filesystem::path& png) {
  std::string problem;
  auto picture = Picture::fromFile(png, problem);
  if (!picture) {
    Log::warning("Picture \"" + png.string() + "\" could not be read: it " + problem);
    return nullptr;
  }
  Rect whole{0, 0, picture->width(), picture->height()};
  return std::make_shared<Sprite>(Key{}, std::move(picture), whole, png.stem().string());
}

std::shared_ptr<Sprite> Sprite::fromSurface(const SDL_Surface* surface, std::string name) {
  if (!surface) return nullptr;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!converted) {
    Log::warning("Picture \"" + name + "\" could not be converted: " + SDL_GetError());
    return nullptr;
  }
  return adopt(converted, std::move(name));
}

std::shared_ptr<Sprite> Sprite::fromPixels(int width, int height, const std::uint32_t* rgba, std::string name) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the surface's pitch in bytes, which may exceed width * 4, while the
    // source rows are packed with no gap.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < width; ++x) {
      // Half-transparent red 0xFF000080 gives 0x00FF0000 | 0x80000000, which is 0x80FF0000.
      std::uint32_t p = rgba[y * width + x];
      // 0xRRGGBBAA to 0xAARRGGBB.
      row[x] = (p >> 8) | (p << 24);
    }
  }
  return adopt(s, std::move(name));
}

std::shared_ptr<Sprite> Sprite::solid(int width, int height, Color color, std::string name) {
  if (width <= 0 || height <= 0) return nullptr;
  // Each byte is widened before its shift, since 255 << 24 would overflow a signed int.
  std::uint32_t p = std::uint32_t(channel(color.r)) << 24 | std::uint32_t(channel(color.g)) << 16 |
                    std::uint32_t(channel(color.b)) << 8 | channel(color.a);
  std::vector<std::uint32_t> pixels(std::size_t(width) * static_cast<std::size_t>(height), p);
  return fromPixels(width, height, pixels.data(), std::move(name));
}

std::shared_ptr<Sprite> Sprite::placeholder() {
  static const std::shared_ptr<Sprite> shared = [] {
    constexpr int kSize = 100, kCell = 25;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    // Four cells a side: x = 0, y = 0 sums to 0 and is magenta, x = 25, y = 0 sums to 1 and is
    // black.
    for (std::size_t y = 0; y < kSize; ++y)
      for (std::size_t x = 0; x < kSize; ++x)
        pixels[y * kSize + x] = ((x / kCell + y / kCell) % 2) ? 0x000000FFu : 0xFF00FFFFu;
    auto s = fromPixels(kSize, kSize, pixels.data(), "missing");
    s->placeholder_ = true;
    return s;
  }();
  return shared;
}

// The rectangle is in the whole picture's coordinates, even when this sprite is itself a region.
// Scale and placeholder mark carry over; borders start at zero.
std::shared_ptr<Sprite> Sprite::region(Rect rect, Vector2 pivot) const {
  const int sw = pictureWidth(), sh = pictureHeight();
  Rect r;
  r.x = std::clamp(rect.x, 0, sw);
  r.y = std::clamp(rect.y, 0, sh);
  // Uses the corner already clamped, so the upper limit can't fall below 0. In a picture 100 wide,
  // x = 80 with w = 50 leaves w = 20.
  r.w = std::clamp(rect.w, 0, sw - r.x);
  r.h = std::clamp(rect.h, 0, sh - r.y);
  if (r.w == 0 || r.h == 0) {
    Log::warning("Sprite region of \"" + name_ + "\" lies outside its picture");
    return nullptr;
  }
  auto s = std::make_shared<Sprite>(Key{}, picture_, r, name_);
  s->pixelsPerUnit_ = pixelsPerUnit_;
  s->pivot_ = pivot;
  s->placeholder_ = placeholder_;
  return s;
}

void Sprite::fitBorders(float& first, float& second, float span) {
  const float both = first + second;
  // The second test also keeps a zero sum out of the division. Borders 30 and 10 in a span of 20
  // get the factor 0.5 and become 15 and 5.
  if (both <= span || both <= 0) return;
  const float f = span / both;
  first *= f;
  second *= f;
}

}  // namespace bw
