/*
 * Picks each frame's input from a driving source or the live tracker, then passes it to the log,
 * the recorder and Input in turn. Window events go to the live tracker as they arrive and wait
 * there for the next sample. The frame number rises before sampling, so source, recorder and log
 * agree on it.
 */
#include "platform/input/InputSystem.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/input/Input.h"
#include "platform/io/Application.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace bw {

namespace {

std::string describe(const FrameInput& in) {
  if (in.touches.empty()) return "no touch";
  char buf[64];
  std::snprintf(buf, sizeof buf, "at (%.1f, %.1f)", double(in.touches.front().x), double(in.touches.front().y));
  return std::to_string(in.touches.size()) + (in.touches.size() == 1 ? " touch " : " touches, the first ") + buf;
}

}  // namespace

InputSystem::InputSystem() = default;

void InputSystem::added(Engine& engine) {
  application_ = &engine.application();
  appListener_ = application_->addListener([this](Application::Change c) {
    if (c == Application::Change::FocusLost || c == Application::Change::EnteredBackground) live_.releaseAll();
  });
}

// The listener captures this object, so it has to be removed before the object goes, and the
// application must still exist here. The pointer is null when added() never ran.
InputSystem::~InputSystem() {
  if (application_) application_->removeListener(appListener_);
}

bool InputSystem::handleEvent(const SDL_Event& event, Window& window) {
  PointerSpace s;
  SDL_GetWindowSize(window.sdl(), &s.windowWidth, &s.windowHeight);
  s.pixelWidth = window.renderer().width();
  s.pixelHeight = window.renderer().height();
  return live_.handle(event, s);
}

void InputSystem::sampleInput(Engine& engine) {
  ++frame_;
  FrameInput in;
  if (source_ && !source_->finished(frame_)) {
    source_->setScreen(&engine.screen());
    in = source_->sample(frame_);
    // Live events meanwhile are dropped, so that they do not all land at once when the source ends.
    live_.releaseAll();
    live_.sample(frame_);
  } else {
    // frame_ is already the first live frame here: a source found finished at frame 121 is logged
    // as ending after 120.
    if (source_ && !sourceEnded_) {
      sourceEnded_ = true;
      Log::info("The recorded input ended after frame " + std::to_string(frame_ - 1));
    }
    in = live_.sample(frame_);
  }
  // Equal counts with a touch in the new frame mean the last frame had one too, so both front()
  // calls are valid. Moves of later fingers alone are not logged.
  if (in.touches.size() != last_.touches.size() || (!in.touches.empty() && in.touches.front() != last_.touches.front()))
    Log::debug("Frame " + std::to_string(frame_) + ": " + describe(in));
  if (in.back) Log::debug("Frame " + std::to_string(frame_) + ": back");
  if (!in.touches.empty()) ++framesTouched_;
  if (recorder_) recorder_->write(frame_, in, engine.time().realFrameTime(), engine.screen());
  Input::setTouches(in.touches);
  Input::setBackPressed(in.back);
  last_ = std::move(in);
}

}  // namespace bw
