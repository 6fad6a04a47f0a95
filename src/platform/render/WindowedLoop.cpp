#include "platform/render/WindowedLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/io/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/Time.h"
#ifdef __EMSCRIPTEN__
#include <string>

#include "platform/io/BrowserPage.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/Scenes.h"
#endif

namespace bw {

namespace {

double secondsNow() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

WindowedLoop::WindowedLoop(Engine& engine, Window& window)
    : engine_(engine), window_(window), pacer_({secondsNow, sleepFor}) {}

float WindowedLoop::clampFrameTime(float seconds) {
  if (!(seconds > 0)) return 0;
  return std::min(seconds, Time::kMaxFrameTime);
}

void WindowedLoop::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine_.application().quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      engine_.application().report(Application::Change::EnteredBackground);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine_.application().report(Application::Change::EnteredForeground);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture died with the device; they are made again on their next draw.
      window_.renderer().dropTextures();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != window_.id()) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          engine_.application().quit();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          engine_.application().report(Application::Change::FocusGained);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          engine_.application().report(Application::Change::FocusLost);
          break;
        // Shown and hidden are left alone: some systems send them on every redraw.
        case SDL_WINDOWEVENT_MINIMIZED:
          engine_.application().report(Application::Change::EnteredBackground);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          window_.renderer().invalidate();
          engine_.application().report(Application::Change::EnteredForeground);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The system lost the window's pixels: a still frame is shown again.
          window_.renderer().invalidate();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          window_.syncSize();
          if (window_.renderer().width() > 0 && window_.renderer().height() > 0)
            engine_.screen().setSize(window_.renderer().width(), window_.renderer().height());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

float WindowedLoop::nextFrameTime(const LoopOptions& options) {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  float measured = 1.f / 60.f;
  if (last_ != 0) measured = float(double(now - last_) / double(SDL_GetPerformanceFrequency()));
  last_ = now;
  if (options.fixedFrameTime > 0) return options.fixedFrameTime;
  return clampFrameTime(measured);
}

bool WindowedLoop::turn(const LoopOptions& options) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (onEvent) onEvent(e);
    handle(e);
  }
  if (engine_.application().quitRequested()) return false;
  if (engine_.application().inBackground()) {
#ifdef __EMSCRIPTEN__
    // The browser stops calling while the page is away; a turn must never block it.
    last_ = 0;
    return true;
#endif
    // Nothing to show; sleep until the system brings us back.
    if (SDL_WaitEventTimeout(&e, 100)) {
      if (onEvent) onEvent(e);
      handle(e);
    }
    last_ = 0;
    pacer_.reset();
    return !engine_.application().quitRequested();
  }

  const double began = afterShown ? secondsNow() : 0;
  engine_.step(nextFrameTime(options));
  ++frames_;
  if (afterStep) afterStep(frames_);
  Renderer& r = window_.renderer();
  r.present();
  if (afterShown) afterShown(frames_, began, secondsNow() - began);
#ifndef __EMSCRIPTEN__
  pace(options);  // in a page the browser's frames pace the loop
#endif
  if (options.maxFrames >= 0 && frames_ >= options.maxFrames) return false;
  return !engine_.application().quitRequested();
}

int WindowedLoop::displayRate(int fallback) const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.sdl());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return fallback;
}

void WindowedLoop::pace(const LoopOptions& options) {
  pacer_.setPeriod(options.fallbackFrameRate > 0 ? FramePacer::periodOf(displayRate(options.fallbackFrameRate)) : 0);
  pacer_.frameShown();
}

std::int64_t WindowedLoop::run(const LoopOptions& options) {
  const std::int64_t start = frames_;
  if (options.maxFrames == 0) return 0;
#ifdef __EMSCRIPTEN__
  // The browser calls each frame after this call has returned to it, so the loop that runs them
  // cannot be the one on the caller's stack.
  auto* kept = new WindowedLoop(*this);
  Letterbox::allowTallViews(web::tallViewsAllowed());
  Scenes::setGate([](const std::string& name) { return web::sceneAtHand(name); });
  web::runFrames([kept, options] { return kept->turn(options); });
#endif
  while (turn(options)) {
  }
  return frames_ - start;
}

}  // namespace bw
