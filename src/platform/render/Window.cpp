#include "platform/render/Window.h"

#include <SDL.h>

#include <cstring>

#include "platform/render/Renderer.h"

namespace bw {

namespace {

// SDL falls back to drivers that show nothing ("offscreen", "dummy") when no display answers. A
// game window nobody can see is no use, so those count only when someone asked for them by name.
bool showsNothing(const char* driver) {
  if (!driver) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or the SDL_VIDEODRIVER variable
  return !asked || std::strstr(asked, driver) == nullptr;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  // Windows scales windows of programs that do not say they handle high-density screens.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError() +
            ". Is there a display? Without one, run with --headless.";
    return nullptr;
  }
  w->videoStarted_ = true;
  if (showsNothing(SDL_GetCurrentVideoDriver())) {
    error =
        "cannot open a window: no display was found (DISPLAY and WAYLAND_DISPLAY name none that answers). "
        "Without one, run with --headless.";
    return nullptr;
  }
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width > 0 ? options.width : 540, options.height > 0 ? options.height : 960, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError() + ". Without a display, run with --headless.";
    return nullptr;
  }
  w->id_ = SDL_GetWindowID(w->window_);
  std::string why;
  w->renderer_ = Renderer::forWindow(w->window_, options.vsync, why, options.renderer);
  if (!w->renderer_) {
    error = why;
    return nullptr;
  }
  w->syncSize();
  return w;
}

Window::~Window() {
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

float Window::pixelScaleX() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return pixelsPerPoint(renderer_->width(), w);
}

float Window::pixelScaleY() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return pixelsPerPoint(renderer_->height(), h);
}

void Window::syncSize() {
  renderer_->refreshSize();
  // A window given a size, even its own again, may have lost its pixels: a browser clears the page's
  // canvas whenever its size is set, as it is on a zoom or a move to a screen of another density.
  renderer_->invalidate();
}

}  // namespace bw
