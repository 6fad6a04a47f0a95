#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

struct SDL_Window;

namespace bw {

struct WindowOptions {
  std::string title = "bubblewake";
  // In points of the desktop; on a high-density screen the drawable area has more pixels.
  int width = 540;
  int height = 960;
  bool vsync = true;
  RendererChoice renderer = RendererChoice::Auto;
  bool hidden = false;
};

// The game's window and its renderer. Portrait by default, resizable, high-density aware: the
// game draws at the drawable size in pixels, which is what Screen reports.
class Window {
 public:
  // Null with `error` set when no window can be opened (no display, for one).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  std::uint32_t id() const { return id_; }
  Renderer& renderer() { return *renderer_; }
  // Drawable pixels per window point; pointer positions in window points multiply by it.
  float pixelScaleX() const;
  float pixelScaleY() const;
  // Drawable pixels per point along one side: 2 for a window drawn at twice the density, 1 when
  // either size is unknown.
  static float pixelsPerPoint(int pixels, int points) { return points > 0 && pixels > 0 ? float(pixels) / float(points) : 1.f; }
  // Reads the drawable size again (after a resize) and hands it to Screen.
  void syncSize();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  std::uint32_t id_ = 0;
  std::unique_ptr<Renderer> renderer_;
  bool videoStarted_ = false;
};

}  // namespace bw
