#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/io/Log.h"
#include "platform/render/Picture.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"

namespace bw {

namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

void freeSurface(SDL_Surface* s) { SDL_FreeSurface(s); }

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
  r->setupTextures();
  r->refreshSize();
  r->clear({0, 0, 0, 1});
  return r;
}

RendererChoice Renderer::choiceNamed(std::string_view name) {
  if (name == "software") return RendererChoice::Software;
  if (name == "gpu") return RendererChoice::Gpu;
  return RendererChoice::Auto;
}

std::string_view Renderer::softwareGlIn(std::string_view glRenderer) {
  for (std::string_view mark : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glRenderer.find(mark) != std::string_view::npos) return mark;
  return {};
}

bool Renderer::hasGraphicsDevice(const std::filesystem::path& devices) {
  std::error_code ec;
  if (std::filesystem::exists(devices / "nvidiactl", ec)) return true;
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
  if (name.substr(0, 6) != "opengl") return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* s = getString(kGlRenderer);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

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
  for (auto& [key, t] : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  textures_.clear();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

void Renderer::setupTextures() { SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND); }

void Renderer::refreshSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    if (!target_) return;
    w = target_->w;
    h = target_->h;
  }
  width_ = w;
  height_ = h;
  Screen::setSize(w, h);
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
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
    forgetLast();
  }
  SDL_Surface* pixels = picture->pixels();
  SDL_Texture* t = pixels ? SDL_CreateTextureFromSurface(renderer_, pixels) : nullptr;
  if (!t) {
    Log::warning("No texture for \"" + sprite.name() + "\": " + SDL_GetError());
    return nullptr;
  }
  // The texture has its own copy, in the graphics memory or, drawing in software, the renderer's.
  picture->releasePixels();
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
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

void Renderer::collectGarbage() {
  forgetLast();
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.picture.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::dropTextures() {
  forgetLast();
  for (auto& [key, t] : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  textures_.clear();
}

void Renderer::clear(Color c) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), 255);
  SDL_RenderClear(renderer_);
}

void Renderer::present() {
  SDL_RenderPresent(renderer_);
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
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderFlush(renderer_);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    Log::warning(std::string("Cannot read the frame back: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return out;
  }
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
  SDL_RenderFlush(renderer_);
  SDL_Rect r{x, height_ - 1 - y, 1, 1};
  std::uint32_t p = 0;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return Color::clear();
  return {float((p >> 16) & 0xFF) / 255.f, float((p >> 8) & 0xFF) / 255.f, float(p & 0xFF) / 255.f, 1.f};
}

}  // namespace bw
