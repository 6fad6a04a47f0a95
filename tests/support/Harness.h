#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/io/Log.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Behaviour.h"

namespace bw::test {

// A headless engine for one test: fixed frame time, in-memory saved preferences, captured log.
class Harness {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  Harness() : prefs_(std::filesystem::path{}) {
    Prefs::setActive(&prefs_);
    Input::releaseAll();
    // Sound is mixed into the silent loopback device in step with the frames, as in a headless run.
    engine_->addSystem(std::make_unique<AudioSystem>(AudioDevice::Mode::Loopback));
    AudioDevice::clearPlayedLog();
  }
  ~Harness() {
    engine_.reset();
    Prefs::setActive(nullptr);
    Input::releaseAll();
  }

  Engine& engine() { return *engine_; }
  Prefs& prefs() { return prefs_; }
  Log::Capture& log() { return log_; }

  void step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) engine_->step(dt);
  }
  // Steps until `seconds` of frame time have passed.
  void run(double seconds, float dt = kFrame) {
    int frames = int(seconds / dt + 0.5);
    step(frames, dt);
  }

  SceneObject& make(const std::string& name, SceneObject* parent = nullptr) {
    return engine_->createObject(name, parent);
  }

  // A finger down at a screen position (pixels, origin bottom left) from the next frame on.
  void touch(Vector2 screen) { Input::touch(screen); }
  void release() { Input::releaseAll(); }

  int warnings() const { return log_.count(LogLevel::Warning); }
  int errors() const { return log_.count(LogLevel::Error); }

 private:
  Log::Capture log_;
  Prefs prefs_;
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

}  // namespace bw::test
