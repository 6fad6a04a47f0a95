#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/io/Log.h"
#include "platform/io/Screen.h"
#include "platform/render/Picture.h"
#include "platform/render/RectPieces.h"
#include "platform/render/Sprite.h"

namespace bw {

namespace {

// Clamps before scaling, so values outside 0 to 1 cannot wrap around in the byte; 0.5 becomes
// 127.5 and rounds to 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

void freeSurface(SDL_Surface* s) { SDL_FreeSurface(s); }

// Made-up pictures kept at most, in pixels (four bytes each).
constexpr std::size_t kMadeUpBudget = std::size_t(8) << 20;
// Frames a made-up picture is kept after it was last drawn.
constexpr std::uint64_t kMadeUpFrames = 60;

// FNV-1a over bytes, a frame's drawing at a time.
std::uint64_t hashBytes(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;

// A coordinate on a whole pixel, as the software renderer takes it without cutting anything off.
bool whole(float v) { return std::floor(v) == v && std::fabs(v) < 1e7f; }

}  // namespace

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the off-screen picture needs a positive size";
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  // No alpha channel: the frame is opaque, as a window's is.
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (!r->target_) {
    error = std::string("cannot make an off-screen picture: ") + SDL_GetError();
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_) {
    error = std::string("cannot draw off-screen: ") + SDL_GetError();
    return nullptr;
  }
  r->software_ = true;
  r->keepMadeUp_ = true;
  r->setupTextures();
  r->refreshSize();
  // Drawn at once: the first frame starts from black, and is shown whatever it draws.
  r->clear({0, 0, 0, 1});
  r->flush();
  r->frameHash_ = 0;
  return r;
}

// The match is exact and case-sensitive, so "GPU" gives Auto.
RendererChoice Renderer::choiceNamed(std::string_view name) {
  if (name == "software") return RendererChoice::Software;
  if (name == "gpu") return RendererChoice::Gpu;
  return RendererChoice::Auto;
}

// The result views one of the literals below, not the argument, so it stays valid after the
// driver's string is gone.
std::string_view Renderer::softwareGlIn(std::string_view glRenderer) {
  for (std::string_view mark : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glRenderer.find(mark) != std::string_view::npos) return mark;
  return {};
}

bool Renderer::hasGraphicsDevice(const std::filesystem::path& devices) {
  std::error_code ec;
  if (std::filesystem::exists(devices / "nvidiactl", ec)) return true;
  // With the error code, a missing or unreadable "dri" folder gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
}

namespace {

// Where asking the system for an accelerated renderer can only bring a software OpenGL driver.
// Only a Linux desktop's device folder says so; elsewhere the driver is asked.
bool noGraphicsCard() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  // SDL gives null while no video driver is running; that counts as no match, and the accelerated
  // renderer is then tried as usual.
  const std::string_view video = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  return (video == "x11" || video == "wayland") && !Renderer::hasGraphicsDevice("/dev");
#else
  return false;
#endif
}

// The OpenGL driver's name for the renderer's context, which is current right after it is made;
// empty when the renderer does not draw through OpenGL.
std::string glRendererOf(const SDL_RendererInfo& info) {
  const std::string_view name = info.name ? info.name : "";
  // The prefix also covers SDL's "opengles" and "opengles2" renderers.
  if (name.substr(0, 6) != "opengl") return {};
  using GetString = const unsigned char* (*)(unsigned);
  // The function is looked up at run time, so the program need not link against OpenGL itself.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* s = getString(kGlRenderer);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// The hint must be set before the renderer is made to have an effect on it, and it stays set for
// the process afterwards.
SDL_Renderer* softwareFor(SDL_Window* window) {
  // Otherwise SDL shows the software frame through an OpenGL texture, which is the cost being avoided.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, bool vsync, std::string& error,
                                              RendererChoice choice) {
  std::unique_ptr<Renderer> r(new Renderer());
  std::string why;
  if (choice == RendererChoice::Software) {
    why = "asked for";
  } else if (choice == RendererChoice::Auto && noGraphicsCard()) {
    why = "no graphics card";
  } else {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(window, -1, flags);
    SDL_RendererInfo info{};
    if (!r->renderer_) {
      why = "no accelerated renderer";
    } else if (choice == RendererChoice::Gpu) {
      why = "asked for";
    } else if (SDL_GetRendererInfo(r->renderer_, &info) == 0) {
      const std::string gl = glRendererOf(info);
      if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        why = std::string(info.name ? info.name : "the renderer") + " is not accelerated";
      } else if (std::string_view mark = softwareGlIn(gl); !mark.empty()) {
        why = std::string(mark) + " detected";
      }
      if (!why.empty()) {
        SDL_DestroyRenderer(r->renderer_);
        r->renderer_ = nullptr;
      }
    }
  }
  if (!r->renderer_) r->renderer_ = softwareFor(window);
  if (!r->renderer_) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r->renderer_, &info) == 0) {
    r->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // A graphics card resamples for nothing; the processor pays for every pixel.
    r->keepMadeUp_ = r->software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    std::string line = std::string("renderer: ") + (r->software_ ? "software" : "gpu");
    if (!r->software_) line += std::string(" ") + info.name;
    if (!why.empty()) line += " (" + why + ")";
    if (r->vsync_) line += ", vsync";
    Log::info(line);
  }
  r->setupTextures();
  r->refreshSize();
  return r;
}

Renderer::~Renderer() {
  forgetNoted();
  dropAllMadeUp();
  for (auto& [key, t] : textures_)
    if (t.texture) destroyTexture(t.texture);
  textures_.clear();
  destroyRetired();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

void Renderer::setupTextures() {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ownBlits_ = software_ && frameIsRgb() && blendsAsSdl();
}

namespace {

// A picture's pixel blended over the frame's by the picture's alpha, as SDL's own blend of a
// picture with an alpha channel onto a frame without one computes it: each channel is
// s * a / 256 + d * (255 - a) / 256, both rounded down, and the top byte s's 255 in place of a.
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24, keep = 255 - a;
  // Red and blue side by side, then green: no channel's sum reaches the next.
  const std::uint32_t rb = (((s & 0xFF00FFu) * a) >> 8 & 0xFF00FFu) + (((d & 0xFF00FFu) * keep) >> 8 & 0xFF00FFu);
  const std::uint32_t g = (((s & 0xFF00u) * a) >> 8 & 0xFF00u) + (((d & 0xFF00u) * keep) >> 8 & 0xFF00u);
  const std::uint32_t top = ((a * 255) >> 8) + (((d >> 24) * keep) >> 8);
  return top << 24 | rb | g;
}

// Blends a run of pixels none of which is opaque or see-through.
void blendRun(std::uint32_t* out, const std::uint32_t* px, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Alpha multiplies the colour channels; the top byte takes 255.
  const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i top = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const __m128i full = _mm_set1_epi16(255);
  auto two = [&](__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i mul = _mm_or_si128(_mm_and_si128(a, colours), top);
    const __m128i keep = _mm_sub_epi16(full, a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, mul), 8), _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = blendPixel(px[i], out[i]);
}

// Runs along a row: a word of kind and length, then the pixels of an opaque or blended run.
constexpr std::uint32_t kSkipRun = 0, kCopyRun = 1, kBlendRun = 2;

}  // namespace

bool Renderer::blendsAsSdl() {
  // Every alpha over a spread of colours, through SDL's blend and through ours: ours is used only
  // where the two agree to the bit (another SDL, or one without the same blend, would differ).
  constexpr int kW = 256, kH = 16;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  bool same = src && dst;
  std::vector<std::uint32_t> under(std::size_t(kW) * kH), over(std::size_t(kW) * kH);
  if (same) {
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::size_t i = std::size_t(y) * kW + std::size_t(x);
        over[i] = std::uint32_t(x) << 24 | (next() >> 8);
        under[i] = next();
        static_cast<std::uint32_t*>(src->pixels)[std::size_t(y) * std::size_t(src->pitch / 4) + std::size_t(x)] =
            over[i];
        static_cast<std::uint32_t*>(dst->pixels)[std::size_t(y) * std::size_t(dst->pitch / 4) + std::size_t(x)] =
            under[i];
      }
    }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    same = SDL_BlitSurface(src, nullptr, dst, nullptr) == 0;
  }
  for (int y = 0; same && y < kH; ++y) {
    // Runs as the drawing makes them, of every length from one pixel on.
    std::uint32_t* mine = under.data() + std::size_t(y) * kW;
    const std::uint32_t* picture = over.data() + std::size_t(y) * kW;
    for (int x = 0; x < kW;) {
      const std::uint32_t a = picture[x] >> 24;
      int n = 1;
      if (a == 255) {
        mine[x] = picture[x];
      } else if (a != 0) {
        while (x + n < kW && n < y + 1 && (picture[x + n] >> 24) != 0 && (picture[x + n] >> 24) != 255) ++n;
        blendRun(mine + x, picture + x, n);
      }
      x += n;
    }
    const auto* sdl = static_cast<const std::uint32_t*>(dst->pixels) + std::size_t(y) * std::size_t(dst->pitch / 4);
    same = std::memcmp(sdl, mine, kW * sizeof(std::uint32_t)) == 0;
  }
  if (src) SDL_FreeSurface(src);
  if (dst) SDL_FreeSurface(dst);
  return same;
}

void Renderer::makeRuns(SDL_Texture* t, const std::uint32_t* pixels, int w, int h, int pitchPixels) {
  Runs runs;
  runs.w = w;
  runs.h = h;
  runs.rows.reserve(std::size_t(h));
  for (int y = 0; y < h; ++y) {
    runs.rows.push_back(std::uint32_t(runs.data.size()));
    const std::uint32_t* row = pixels + std::ptrdiff_t(y) * pitchPixels;
    for (int x = 0; x < w;) {
      auto kindOf = [](std::uint32_t p) {
        const std::uint32_t a = p >> 24;
        return a == 0 ? kSkipRun : a == 255 ? kCopyRun : kBlendRun;
      };
      const std::uint32_t kind = kindOf(row[x]);
      int n = 1;
      while (x + n < w && kindOf(row[x + n]) == kind) ++n;
      runs.data.push_back(kind << 30 | std::uint32_t(n));
      if (kind != kSkipRun) runs.data.insert(runs.data.end(), row + x, row + x + n);
      x += n;
    }
  }
  runs.data.shrink_to_fit();
  runs_[t] = std::move(runs);
}

bool Renderer::blitRuns(const Runs& runs, const Command& c) {
  SDL_Surface* frame = target_ ? target_ : SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
  if (!frame || frame->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(frame)) return false;
  // A clip of no size is left to SDL, which may read it otherwise.
  const SDL_Rect clip{runClip_[0], runClip_[1], runClip_[2], runClip_[3]};
  if (runClipped_ && (clip.w <= 0 || clip.h <= 0)) return false;
  SDL_Rect area{0, 0, frame->w, frame->h};
  if (runClipped_ && !SDL_IntersectRect(&area, &clip, &area)) return true;
  const int dx = int(c.dst[0]), dy = int(c.dst[1]);
  const int x0 = std::max(dx, area.x), x1 = std::min(dx + runs.w, area.x + area.w);
  const int y0 = std::max(dy, area.y), y1 = std::min(dy + runs.h, area.y + area.h);
  if (x0 >= x1 || y0 >= y1) return true;
  // What SDL has queued lands first.
  SDL_RenderFlush(renderer_);
  for (int y = y0; y < y1; ++y) {
    auto* out =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) + std::ptrdiff_t(y) * frame->pitch);
    const std::uint32_t* p = runs.data.data() + runs.rows[std::size_t(y - dy)];
    for (int x = dx; x < x1;) {
      const std::uint32_t head = *p++;
      const std::uint32_t kind = head >> 30;
      const int n = int(head & 0x3FFFFFFFu);
      const std::uint32_t* px = p;
      if (kind != kSkipRun) p += n;
      const int a = std::max(x, x0), b = std::min(x + n, x1);
      if (a < b) {
        if (kind == kCopyRun) {
          std::memcpy(out + a, px + (a - x), std::size_t(b - a) * 4);
        } else if (kind == kBlendRun) {
          blendRun(out + a, px + (a - x), b - a);
        }
      }
      x += n;
    }
  }
  return true;
}

void Renderer::destroyTexture(SDL_Texture* t) {
  if (!runs_.empty()) runs_.erase(t);
  SDL_DestroyTexture(t);
}

void Renderer::refreshSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    if (!target_) return;
    w = target_->w;
    h = target_->h;
  }
  width_ = w;
  height_ = h;
}

SDL_Texture* Renderer::textureOf(const Sprite& sprite) {
  const auto& picture = sprite.picture();
  if (!picture) return nullptr;
  // Held weakly, the picture's control block cannot be reused: sharing it means the same picture.
  auto same = [&](const std::weak_ptr<Picture>& w) { return !w.owner_before(picture) && !picture.owner_before(w); };
  if (picture.get() == lastKey_ && same(lastPicture_)) return lastTexture_;
  auto it = textures_.find(picture.get());
  if (it != textures_.end()) {
    // The same address may belong to a newer picture once the old one is gone.
    if (same(it->second.picture)) {
      remember(picture.get(), it->second);
      return it->second.texture;
    }
    if (it->second.texture) {
      dropMadeUp(it->second.texture);
      retire(it->second.texture);
    }
    textures_.erase(it);
    forgetLast();
  }
  SDL_Surface* pixels = picture->pixels();
  SDL_Texture* t = pixels ? SDL_CreateTextureFromSurface(renderer_, pixels) : nullptr;
  // Read before the picture lets go of its pixels below.
  const bool covers = t && opaque(pixels);
  if (!t) {
    Log::warning("No texture for \"" + sprite.name() + "\": " + SDL_GetError());
    return nullptr;
  }
  Uint32 textureFormat = 0;
  if (drawsRuns() && !covers && pixels->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(pixels) &&
      SDL_QueryTexture(t, &textureFormat, nullptr, nullptr, nullptr) == 0 && textureFormat == SDL_PIXELFORMAT_ARGB8888)
    makeRuns(t, static_cast<const std::uint32_t*>(pixels->pixels), pixels->w, pixels->h, pixels->pitch / 4);
  // The texture has its own copy, in the graphics memory or, drawing in software, the renderer's.
  picture->releasePixels();
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  giveSerial(t, covers);
  ++texturesMade_;
  auto placed = textures_.emplace(picture.get(), Texture{picture, t}).first;
  remember(picture.get(), placed->second);
  return t;
}

void Renderer::remember(const Picture* key, const Texture& t) {
  lastKey_ = key;
  lastPicture_ = t.picture;
  lastTexture_ = t.texture;
}

void Renderer::forgetLast() {
  lastKey_ = nullptr;
  lastPicture_.reset();
  lastTexture_ = nullptr;
}

template <class Pred>
void Renderer::eraseMadeUpIf(Pred gone) {
  for (auto it = madeUp_.begin(); it != madeUp_.end();) {
    if (gone(it->first, it->second)) {
      if (it->second.texture) {
        retire(it->second.texture);
        madeUpPixels_ -= std::size_t(it->second.w) * std::size_t(it->second.h);
      }
      it = madeUp_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::collectGarbage() {
  forgetLast();
  eraseMadeUpIf([this](const MadeUpKey&, const MadeUp& m) { return m.lastFrame + kMadeUpFrames < frame_; });
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.picture.expired()) {
      if (it->second.texture) {
        dropMadeUp(it->second.texture);
        retire(it->second.texture);
      }
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::dropTextures() {
  forgetLast();
  // What was noted down drew with them.
  forgetNoted();
  invalidate();
  dropAllMadeUp();
  for (auto& [key, t] : textures_)
    if (t.texture) destroyTexture(t.texture);
  textures_.clear();
}

std::size_t Renderer::MadeUpHash::operator()(const MadeUpKey& k) const {
  std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(k.source));
  std::uint32_t angle;
  static_assert(sizeof angle == sizeof k.angle);
  std::memcpy(&angle, &k.angle, sizeof angle);
  for (std::uint64_t v : {std::uint64_t(std::uint32_t(k.sx)) << 32 | std::uint32_t(k.sy),
                          std::uint64_t(std::uint32_t(k.sw)) << 32 | std::uint32_t(k.sh),
                          std::uint64_t(std::uint32_t(k.w)) << 32 | std::uint32_t(k.h),
                          std::uint64_t(angle) << 32 | std::uint32_t(k.flip)})
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return std::size_t(h ^ (h >> 29));
}

std::size_t Renderer::madeUpCount() const {
  std::size_t n = 0;
  for (const auto& [key, m] : madeUp_) n += m.texture != nullptr;
  return n;
}

void Renderer::keepMadeUp(bool on) {
  keepMadeUp_ = on;
  if (!on) dropAllMadeUp();
}

void Renderer::dropMadeUp(SDL_Texture* source) {
  eraseMadeUpIf([source](const MadeUpKey& key, const MadeUp&) { return key.source == source; });
}

void Renderer::dropAllMadeUp() {
  for (auto& [key, m] : madeUp_)
    if (m.texture) retire(m.texture);
  madeUp_.clear();
  madeUpPixels_ = 0;
}

void Renderer::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                    const SDL_FPoint* centre, int flip) {
  if (!texture) return;
  // The software renderer draws into whole pixels, cutting fractions off as it does here.
  const int w = int(dst.w), h = int(dst.h);
  if (!keepMadeUp_ || w <= 0 || h <= 0) {
    plainCopy(texture, src, dst, angle, centre, flip);
    return;
  }
  int sw = 0, sh = 0;
  if (src) {
    sw = src->w;
    sh = src->h;
  } else if (SDL_QueryTexture(texture, nullptr, nullptr, &sw, &sh) != 0) {
    plainCopy(texture, src, dst, angle, centre, flip);
    return;
  }
  if (angle == 0 && flip == 0 && sw == w && sh == h && !convertsEachPixel(texture)) {
    plainCopy(texture, src, dst, angle, centre, flip);
    return;
  }
  const MadeUpKey key{texture, src ? src->x : 0, src ? src->y : 0, src ? sw : -1, src ? sh : -1, w, h, float(angle),
                      flip};
  auto [it, fresh] = madeUp_.try_emplace(key);
  MadeUp& m = it->second;
  if (!m.texture) {
    // Drawn on one frame only, a made-up picture would cost more than it saves: it is made when
    // it is asked for again on a later frame. One at the picture's own size is made at once: its
    // size never changes from frame to frame, and so a still screen is still from its second frame.
    const bool ownSize = angle == 0 && flip == 0 && sw == w && sh == h;
    const bool again = ownSize || (!fresh && m.lastFrame != frame_);
    m.lastFrame = frame_;
    if (!again || madeUpPixels_ + std::size_t(w) * std::size_t(h) * 2 > kMadeUpBudget ||
        !makeUp(key, src, dst, centre, m)) {
      plainCopy(texture, src, dst, angle, centre, flip);
      return;
    }
  }
  m.lastFrame = frame_;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_SetTextureColorMod(m.texture, r, g, b);
  SDL_SetTextureAlphaMod(m.texture, a);
  SDL_Rect out{int(dst.x) + m.offsetX, int(dst.y) + m.offsetY, m.w, m.h};
  if (angle != 0) {
    // Turned about its middle when made up; the turn asked for is about `centre`.
    const double rad = angle * (3.14159265358979323846 / 180.0);
    const double c = std::cos(rad), s = std::sin(rad);
    const double cx = centre ? centre->x : dst.w * 0.5, cy = centre ? centre->y : dst.h * 0.5;
    const double mx = w * 0.5 - cx, my = h * 0.5 - cy;
    const double middleX = std::floor(dst.x) + cx + mx * c - my * s;
    const double middleY = std::floor(dst.y) + cy + mx * s + my * c;
    out.x = int(std::lround(middleX - m.w * 0.5));
    out.y = int(std::lround(middleY - m.h * 0.5));
  }
  plainCopy(m.texture, nullptr, SDL_FRect{float(out.x), float(out.y), float(out.w), float(out.h)}, 0, nullptr, 0);
}

bool Renderer::convertsEachPixel(SDL_Texture* texture) const {
  // An opaque picture with an alpha channel, copied straight at full alpha onto a frame without
  // one, goes through a conversion of every pixel (a full-screen ground at its own size costs
  // more than all the rest of the frame): kept made up in the frame's own layout, it is copied row
  // by row. Faded, it is blended as it is, so that it blends as it always did.
  if ((serialOf(texture) & 1) == 0) return false;
  Uint8 a = 255;
  Uint32 format = 0;
  if (SDL_GetTextureAlphaMod(texture, &a) != 0 || a != 255) return false;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 || format == SDL_PIXELFORMAT_RGB888)
    return false;
  return frameIsRgb();
}

SDL_Texture* Renderer::makeUp(const MadeUpKey& key, const SDL_Rect* src, const SDL_FRect& dst, const SDL_FPoint* centre,
                              MadeUp& into) {
  (void)dst;
  (void)centre;
  int W = key.w, H = key.h;
  if (key.angle != 0) {
    const double rad = double(key.angle) * (3.14159265358979323846 / 180.0);
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    const double bw = key.w * c + key.h * s, bh = key.w * s + key.h * c;
    // The same evenness as the picture's own size keeps it on whole pixels in the middle.
    W = key.w + 2 * std::max(0, int(std::ceil((bw - key.w) * 0.5)));
    H = key.h + 2 * std::max(0, int(std::ceil((bh - key.h) * 0.5)));
  }
  // An opaque picture kept in the frame's own layout is copied to it row by row as it is, where one
  // with an alpha channel goes through a pixel-by-pixel conversion on every frame.
  const bool covers = key.angle == 0 && (serialOf(key.source) & 1) != 0;
  const Uint32 format = covers && frameIsRgb() ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, W, H);
  if (!t) return nullptr;
  SDL_Texture* source = key.source;
  SDL_BlendMode sourceBlend = SDL_BLENDMODE_BLEND, drawBlend = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255, dr = 0, dg = 0, db = 0, da = 0;
  SDL_GetTextureBlendMode(source, &sourceBlend);
  SDL_GetTextureColorMod(source, &r, &g, &b);
  SDL_GetTextureAlphaMod(source, &a);
  SDL_GetRenderDrawBlendMode(renderer_, &drawBlend);
  SDL_GetRenderDrawColor(renderer_, &dr, &dg, &db, &da);
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, t) == 0;
  if (ok) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied as they are, alpha and all: blending onto the clear picture would darken its edges.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    const SDL_Rect d{(W - key.w) / 2, (H - key.h) / 2, key.w, key.h};
    if (key.angle == 0 && key.flip == 0) {
      ok = SDL_RenderCopy(renderer_, source, src, &d) == 0;
    } else {
      ok = SDL_RenderCopyEx(renderer_, source, src, &d, double(key.angle), nullptr, SDL_RendererFlip(key.flip)) == 0;
    }
    SDL_RenderFlush(renderer_);
    if (ok && drawsRuns() && !covers) {
      std::vector<std::uint32_t> made(std::size_t(W) * std::size_t(H));
      if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, made.data(), W * 4) == 0)
        makeRuns(t, made.data(), W, H, W);
    }
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetTextureBlendMode(source, sourceBlend);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    SDL_SetRenderDrawColor(renderer_, dr, dg, db, da);
  }
  if (!ok) {
    destroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Turned, its corners are see-through whatever the picture was.
  giveSerial(t, covers);
  into.texture = t;
  into.w = W;
  into.h = H;
  into.offsetX = -(W - key.w) / 2;
  into.offsetY = -(H - key.h) / 2;
  madeUpPixels_ += std::size_t(W) * std::size_t(H);
  return t;
}

void Renderer::note(Command& c) {
  c.serial = c.texture ? serialOf(c.texture) : 0;
  frameHash_ = hashBytes(frameHash_ ? frameHash_ : kHashStart, &c, sizeof c);
  if (c.op == Op::Fill)
    frameHash_ = hashBytes(frameHash_, rects_.data() + c.first * 4, std::size_t(c.count) * 4 * sizeof(int));
  if (c.op == Op::Geometry) {
    frameHash_ = hashBytes(frameHash_, vertices_.data() + std::size_t(c.first) * sizeof(SDL_Vertex),
                           std::size_t(c.count) * sizeof(SDL_Vertex));
    frameHash_ = hashBytes(frameHash_, indices_.data() + c.firstIndex, std::size_t(c.indexCount) * sizeof(int));
  }
  commands_.push_back(c);
}

namespace {

// Zeroed, padding and all, so that its bytes say what it draws and nothing else.
template <class T>
T blank() {
  T t;
  std::memset(static_cast<void*>(&t), 0, sizeof t);
  return t;
}

}  // namespace

void Renderer::setClip(const SDL_Rect* clip) {
  Command c = blank<Command>();
  c.op = Op::Clip;
  c.hasClip = clip != nullptr;
  if (clip) {
    c.src[0] = clip->x;
    c.src[1] = clip->y;
    c.src[2] = clip->w;
    c.src[3] = clip->h;
  }
  note(c);
}

void Renderer::fill(const SDL_Rect* rects, int count, Color8 color, bool blend) {
  if (count <= 0) return;
  Command c = blank<Command>();
  c.op = Op::Fill;
  c.r = color.r;
  c.g = color.g;
  c.b = color.b;
  c.a = color.a;
  c.blend = blend;
  c.first = int(rects_.size() / 4);
  c.count = count;
  for (int i = 0; i < count; ++i) rects_.insert(rects_.end(), {rects[i].x, rects[i].y, rects[i].w, rects[i].h});
  note(c);
}

void Renderer::fill(const SDL_FRect& rect, Color8 color, bool blend) {
  // Whole pixels, as the software renderer fills them.
  const SDL_Rect r{int(std::lround(rect.x)), int(std::lround(rect.y)),
                   int(std::lround(rect.x + rect.w)) - int(std::lround(rect.x)),
                   int(std::lround(rect.y + rect.h)) - int(std::lround(rect.y))};
  fill(&r, 1, color, blend);
}

void Renderer::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                        int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  Command c = blank<Command>();
  c.op = Op::Geometry;
  c.texture = texture;
  if (texture) {
    SDL_GetTextureColorMod(texture, &c.r, &c.g, &c.b);
    SDL_GetTextureAlphaMod(texture, &c.a);
  }
  c.first = int(vertices_.size() / sizeof(SDL_Vertex));
  c.count = vertexCount;
  c.firstIndex = int(indices_.size());
  c.indexCount = indexCount;
  const auto* bytes = reinterpret_cast<const unsigned char*>(vertices);
  vertices_.insert(vertices_.end(), bytes, bytes + std::size_t(vertexCount) * sizeof(SDL_Vertex));
  indices_.insert(indices_.end(), indices, indices + indexCount);
  note(c);
}

void Renderer::plainCopy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                         const SDL_FPoint* centre, int flip) {
  Command c = blank<Command>();
  c.op = Op::Copy;
  c.texture = t;
  SDL_GetTextureColorMod(t, &c.r, &c.g, &c.b);
  SDL_GetTextureAlphaMod(t, &c.a);
  c.hasSrc = src != nullptr;
  if (src) {
    c.src[0] = src->x;
    c.src[1] = src->y;
    c.src[2] = src->w;
    c.src[3] = src->h;
  }
  c.dst[0] = dst.x;
  c.dst[1] = dst.y;
  c.dst[2] = dst.w;
  c.dst[3] = dst.h;
  c.angle = angle;
  c.hasCentre = centre != nullptr;
  if (centre) {
    c.centre[0] = centre->x;
    c.centre[1] = centre->y;
  }
  c.flip = flip;
  note(c);
}

void Renderer::clear(Color col) {
  setClip(nullptr);
  Command c = blank<Command>();
  c.op = Op::Clear;
  c.r = channel(col.r);
  c.g = channel(col.g);
  c.b = channel(col.b);
  c.a = 255;
  note(c);
}

void Renderer::run(const Command& c) {
  switch (c.op) {
    case Op::Clip: {
      const SDL_Rect r{c.src[0], c.src[1], c.src[2], c.src[3]};
      runClipped_ = c.hasClip;
      runClip_[0] = r.x;
      runClip_[1] = r.y;
      runClip_[2] = r.w;
      runClip_[3] = r.h;
      SDL_RenderSetClipRect(renderer_, c.hasClip ? &r : nullptr);
      break;
    }
    case Op::Fill: {
      if (c.count == 0) break;
      for (int k = 0; k < c.count; ++k) {
        const int* r = rects_.data() + std::size_t(c.first + k) * 4;
        pixelsFilled_ += std::uint64_t(std::max(0, r[2])) * std::uint64_t(std::max(0, r[3]));
      }
      SDL_SetRenderDrawBlendMode(renderer_, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRects(renderer_, reinterpret_cast<const SDL_Rect*>(rects_.data() + c.first * 4), c.count);
      break;
    }
    case Op::Copy: {
      // An opaque picture drawn at full alpha covers what is under it: a straight copy, no blend.
      const bool cover = (c.serial & 1) != 0 && c.a == 255;
      // A picture with see-through parts, at its own size, untinted: its kept runs skip what is
      // see-through and copy what is opaque, where SDL would blend every pixel.
      if (!cover && runsOn_ && !runs_.empty() && c.angle == 0 && c.flip == 0 && c.a == 255 && c.r == 255 &&
          c.g == 255 && c.b == 255 && whole(c.dst[0]) && whole(c.dst[1])) {
        const auto it = runs_.find(c.texture);
        if (it != runs_.end() && int(c.dst[2]) == it->second.w && int(c.dst[3]) == it->second.h &&
            (!c.hasSrc || (c.src[0] == 0 && c.src[1] == 0 && c.src[2] == it->second.w && c.src[3] == it->second.h)) &&
            c.dst[2] == float(it->second.w) && c.dst[3] == float(it->second.h) && blitRuns(it->second, c))
          break;
      }
      SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(c.texture, c.a);
      if (cover) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
      const SDL_Rect src{c.src[0], c.src[1], c.src[2], c.src[3]};
      const SDL_FRect dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
      const SDL_FPoint centre{c.centre[0], c.centre[1]};
      if (c.angle == 0 && c.flip == 0) {
        SDL_RenderCopyF(renderer_, c.texture, c.hasSrc ? &src : nullptr, &dst);
      } else {
        SDL_RenderCopyExF(renderer_, c.texture, c.hasSrc ? &src : nullptr, &dst, c.angle,
                          c.hasCentre ? &centre : nullptr, SDL_RendererFlip(c.flip));
      }
      if (cover) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      break;
    }
    case Op::Geometry: {
      if (c.texture) {
        SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(c.texture, c.a);
      }
      SDL_RenderGeometry(
          renderer_, c.texture,
          reinterpret_cast<const SDL_Vertex*>(vertices_.data() + std::size_t(c.first) * sizeof(SDL_Vertex)), c.count,
          indices_.data() + c.firstIndex, c.indexCount);
      break;
    }
    case Op::Clear:
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderClear(renderer_);
      break;
  }
}

bool Renderer::covering(const Command& c, const SDL_Rect* clip, SDL_Rect& out) const {
  if (c.op == Op::Fill) {
    // A fill of one rectangle that replaces what is there.
    if (c.blend || c.count != 1) return false;
    out = {rects_[std::size_t(c.first) * 4], rects_[std::size_t(c.first) * 4 + 1], rects_[std::size_t(c.first) * 4 + 2],
           rects_[std::size_t(c.first) * 4 + 3]};
  } else if (c.op == Op::Copy) {
    // An opaque picture copied straight at full alpha onto whole pixels writes every pixel of its
    // rectangle, whatever was there.
    if ((c.serial & 1) == 0 || c.a != 255 || c.angle != 0 || c.flip != 0) return false;
    if (!whole(c.dst[0]) || !whole(c.dst[1]) || !whole(c.dst[2]) || !whole(c.dst[3])) return false;
    if (c.hasSrc) {
      // Cut from outside the picture, the copy would shrink to the part that is in it.
      int tw = 0, th = 0;
      if (SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) != 0) return false;
      if (c.src[0] < 0 || c.src[1] < 0 || c.src[2] <= 0 || c.src[3] <= 0 || c.src[0] + c.src[2] > tw ||
          c.src[1] + c.src[3] > th)
        return false;
    }
    out = {int(c.dst[0]), int(c.dst[1]), int(c.dst[2]), int(c.dst[3])};
  } else {
    return false;
  }
  if (out.w <= 0 || out.h <= 0) return false;
  if (clip && !SDL_IntersectRect(&out, clip, &out)) out = {0, 0, 0, 0};
  return true;
}

void Renderer::skipCovered() {
  // What a fill puts where a later replacing fill or opaque copy lands is never seen: the camera's
  // background under a level's ground, the black under a full-screen picture. Those parts are
  // left out, so each pixel is written about once. Blending in between changes nothing, since the
  // later copy replaces the pixel whatever it holds.
  SDL_Rect clip{};
  bool clipped = false;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    Command& f = commands_[i];
    if (f.op == Op::Clip) {
      clipped = f.hasClip;
      clip = {f.src[0], f.src[1], f.src[2], f.src[3]};
      continue;
    }
    if (f.op != Op::Fill) continue;
    coverPieces_.clear();
    bool plain = true;
    for (int k = 0; k < f.count; ++k) {
      const int* r = rects_.data() + std::size_t(f.first + k) * 4;
      SDL_Rect piece{r[0], r[1], r[2], r[3]};
      // SDL fills a rectangle of no size as one pixel wide: such fills are left as they are.
      if (piece.w <= 0 || piece.h <= 0) plain = false;
      if (clipped && !SDL_IntersectRect(&piece, &clip, &piece)) continue;
      coverPieces_.push_back(piece);
    }
    if (!plain) continue;
    const std::size_t before = coverPieces_.size();
    bool cut = false;
    SDL_Rect laterClip = clip;
    bool laterClipped = clipped;
    for (std::size_t j = i + 1; j < commands_.size() && !coverPieces_.empty(); ++j) {
      const Command& c = commands_[j];
      if (c.op == Op::Clip) {
        laterClipped = c.hasClip;
        laterClip = {c.src[0], c.src[1], c.src[2], c.src[3]};
      } else if (c.op == Op::Clear) {
        coverPieces_.clear();
        cut = true;
      } else {
        SDL_Rect hole;
        if (covering(c, laterClipped ? &laterClip : nullptr, hole) && hole.w > 0 && hole.h > 0) {
          cutOut(coverPieces_, hole);
          cut = true;
        }
      }
    }
    if (!cut && coverPieces_.size() == before) continue;
    f.first = int(rects_.size() / 4);
    f.count = int(coverPieces_.size());
    for (const SDL_Rect& p : coverPieces_) rects_.insert(rects_.end(), {p.x, p.y, p.w, p.h});
  }
}

void Renderer::flush() {
  if (commands_.empty()) return;
  if (software_ && leaveOutCovered_) skipCovered();
  for (const Command& c : commands_) run(c);
  runClipped_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  commands_.clear();
  rects_.clear();
  vertices_.clear();
  indices_.clear();
  drewSincePresent_ = true;
  destroyRetired();
}

void Renderer::forgetNoted() {
  commands_.clear();
  rects_.clear();
  vertices_.clear();
  indices_.clear();
  frameHash_ = 0;
}

void Renderer::keepStill(bool on) {
  keepStill_ = on;
  invalidate();
}

std::uint64_t Renderer::serialOf(SDL_Texture* t) const {
  return std::uint64_t(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(t)));
}

bool Renderer::frameIsRgb() const {
  if (target_) return target_->format->format == SDL_PIXELFORMAT_RGB888;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  return window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888;
}

void Renderer::giveSerial(SDL_Texture* t, bool opaque) {
  // The lowest bit says whether every pixel is opaque.
  SDL_SetTextureUserData(t, reinterpret_cast<void*>(std::uintptr_t(++serials_ << 1 | (opaque ? 1 : 0))));
}

bool Renderer::opaque(SDL_Surface* pixels) {
  if (!pixels || pixels->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < pixels->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pixels->pixels) +
                                                             std::ptrdiff_t(y) * pixels->pitch);
    for (int x = 0; x < pixels->w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

void Renderer::retire(SDL_Texture* t) {
  if (commands_.empty()) {
    destroyTexture(t);
  } else {
    retired_.push_back(t);
  }
}

void Renderer::destroyRetired() {
  for (SDL_Texture* t : retired_) destroyTexture(t);
  retired_.clear();
}

void Renderer::present() {
  // The same drawing as the frame on the screen, with nothing of it drawn yet: it stays there.
  const bool still = keepStill_ && shownValid_ && !drewSincePresent_ && frameHash_ == shownHash_ &&
                     !commands_.empty() && width_ == shownWidth_ && height_ == shownHeight_;
  if (still) {
    forgetNoted();
    destroyRetired();
    ++keptStill_;
  } else {
    flush();
    SDL_RenderPresent(renderer_);
    shownHash_ = frameHash_;
    shownValid_ = true;
    shownWidth_ = width_;
    shownHeight_ = height_;
  }
  frameHash_ = 0;
  drewSincePresent_ = false;
  ++frame_;
  if (presented_) return;
  presented_ = true;
  // How long the game takes to show something is worth watching: a slow start is a player lost.
  const double cpu = double(std::clock()) / CLOCKS_PER_SEC;
  Log::debug("first frame shown, cpu " + std::to_string(cpu) + " s");
}

std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> Renderer::capture() {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> out(nullptr, freeSurface);
  int w = width_, h = height_;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return out;
  flush();
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderFlush(renderer_);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    Log::warning(std::string("Cannot read the frame back: ") + SDL_GetError());
    SDL_RenderSetClipRect(renderer_, SDL_RectEmpty(&clip) ? nullptr : &clip);
    SDL_FreeSurface(s);
    return out;
  }
  SDL_RenderSetClipRect(renderer_, SDL_RectEmpty(&clip) ? nullptr : &clip);
  // What was read is the opaque frame, whatever the alpha bytes say.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
  out.reset(s);
  return out;
}

bool Renderer::screenshot(const std::filesystem::path& png) {
  auto frame = capture();
  if (!frame) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGB24, 0);
  // Encoded in memory first: SDL's file writer does not report a write that failed (a full disk).
  std::vector<unsigned char> bytes;
  SDL_RWops* sink = SDL_AllocRW();
  bool ok = false;
  if (rgb && sink) {
    sink->hidden.unknown.data1 = &bytes;
    sink->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
      auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
      const auto* b = static_cast<const unsigned char*>(p);
      out->insert(out->end(), b, b + size * n);
      return n;
    };
    sink->close = [](SDL_RWops* rw) {
      SDL_FreeRW(rw);
      return 0;
    };
    ok = IMG_SavePNG_RW(rgb, sink, 1) == 0;
    sink = nullptr;
  }
  if (sink) SDL_FreeRW(sink);
  std::string problem = ok ? std::string() : std::string(IMG_GetError());
  if (ok) {
    std::FILE* f = std::fopen(png.c_str(), "wb");
    ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = ok && std::fflush(f) == 0;
    if (!ok) problem = std::strerror(errno);
    if (f && std::fclose(f) != 0 && ok) {
      ok = false;
      problem = std::strerror(errno);
    }
  }
  if (!ok) Log::warning("Screenshot " + Log::printable(png.string()) + " could not be written: " + problem);
  if (rgb) SDL_FreeSurface(rgb);
  return ok;
}

Color Renderer::pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  flush();
  SDL_RenderFlush(renderer_);
  SDL_Rect r{x, height_ - 1 - y, 1, 1};
  std::uint32_t p = 0;
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const int read = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
  SDL_RenderSetClipRect(renderer_, SDL_RectEmpty(&clip) ? nullptr : &clip);
  if (read != 0) return Color::clear();
  return {float((p >> 16) & 0xFF) / 255.f, float((p >> 8) & 0xFF) / 255.f, float(p & 0xFF) / 255.f, 1.f};
}

}  // namespace bw
