/*
 * Keeps a picture's pixels as an SDL surface that is read as late as possible. fromFile takes the
 * size from the first 24 bytes of a PNG; pixels has decode read the rest when asked, and
 * releasePixels frees the surface so that the next call reads again. An empty file_ marks a
 * picture with nothing to read again: one made by adopt, or one whose file failed to decode.
 */
#include "platform/render/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"

namespace bw {

namespace {

void ensureImageLoader() {
  // The static runs the set-up once, so a missing PNG loader is logged a single time.
  static const bool ready = [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
      Log::warning(std::string("PNG loading is not available: ") + IMG_GetError());
    return true;
  }();
  (void)ready;
}

// Put together byte by byte, so the machine's own byte order does not matter: 0, 0, 4, 0 gives
// 1024.
std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A magenta and black checkerboard in 25-pixel squares, as the missing-picture placeholder.
SDL_Surface* checkerboard(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  constexpr int kCell = 25;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    // The sum of the cell numbers picks the colour: x 30, y 0 gives 1, black; x 30, y 30 gives 2,
    // magenta.
    for (int x = 0; x < width; ++x) row[x] = ((x / kCell + y / kCell) % 2) ? 0xFF000000u : 0xFFFF00FFu;
  }
  return s;
}

}  // namespace

// Public because make_shared has to reach it; the private Key type marks it as meant for the
// class's own factories.
Picture::Picture(Key, std::filesystem::path file, int width, int height, SDL_Surface* surface)
    : file_(std::move(file)), width_(width), height_(height), surface_(surface) {}

Picture::~Picture() {
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Picture> Picture::fromFile(const std::filesystem::path& png, std::string& problem) {
  // The signature, then the header chunk's length and name, its width and height.
  std::array<unsigned char, 24> head{};
  // A FIFO under the picture's name would hold the read up for good.
  if (std::string why; !RegularFile::check(png, why)) {
    problem = "cannot be opened: " + why;
    return nullptr;
  }
  std::ifstream in(png, std::ios::binary);
  if (!in) {
    problem = "cannot be opened";
    return nullptr;
  }
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (in.gcount() != std::streamsize(head.size()) || !std::equal(kSignature, kSignature + 8, head.begin()) ||
      std::string_view(reinterpret_cast<const char*>(head.data() + 12), 4) != "IHDR") {
    problem = "is not a PNG picture";
    return nullptr;
  }
  const std::uint32_t w = bigEndian(head.data() + 16), h = bigEndian(head.data() + 20);
  if (w == 0 || h == 0) {
    problem = "is a PNG picture of no pixels";
    return nullptr;
  }
  // Compared unsigned, before the casts to int below: a width past the range of int could turn
  // negative and slip under the bound.
  if (w > std::uint32_t(kMaxSide) || h > std::uint32_t(kMaxSide)) {
    problem = "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
              std::to_string(kMaxSide) + " a side the game takes";
    return nullptr;
  }
  return std::make_shared<Picture>(Key{}, png, int(w), int(h), nullptr);
}

// The picture owns the surface from here on and frees it in its destructor. Null in gives null
// out.
std::shared_ptr<Picture> Picture::adopt(SDL_Surface* argb) {
  if (!argb) return nullptr;
  return std::make_shared<Picture>(Key{}, std::filesystem::path(), argb->w, argb->h, argb);
}

SDL_Surface* Picture::pixels() {
  if (!surface_) surface_ = decode();
  return surface_;
}

void Picture::releasePixels() {
  if (file_.empty() || !surface_) return;
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

SDL_Surface* Picture::decode() {
  ensureImageLoader();
  ++reads_;
  std::string why;
  SDL_Surface* converted = nullptr;
  if (SDL_Surface* raw = IMG_Load(file_.string().c_str()); !raw) {
    why = IMG_GetError();
  } else if (raw->w != width_ || raw->h != height_) {
    // The header's size has already been given out by width and height, so pixels of another size
    // are turned down.
    why = "its size changed since it was first read";
    SDL_FreeSurface(raw);
  } else {
    converted = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) why = SDL_GetError();
    SDL_FreeSurface(raw);
  }
  if (converted) return converted;
  if (!warned_) Log::warning("Picture \"" + file_.string() + "\" could not be read: " + why);
  warned_ = true;
  // Shown from now on, so the warning is not repeated at every draw.
  file_.clear();
  return checkerboard(width_, height_);
}

}  // namespace bw
