#pragma once

#include <cstdint>

namespace bw {

// The engine's clocks. Scaled values stop at time scale 0; unscaled ones keep going.
class Time {
 public:
  float frameTime() const { return frameTime_; }
  float realFrameTime() const { return realFrameTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // Scaled time since the current scene was loaded.
  double timeSinceSceneLoad() const { return time_ - sceneLoadedAt_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  std::int64_t frameCount() const { return frameCount_; }

  // Longest frame the windowed loop lets through, in seconds.
  static constexpr float kMaxFrameTime = 1.f / 3.f;

 private:
  friend class Engine;
  void advance(float unscaledDt) {
    ++frameCount_;
    realFrameTime_ = unscaledDt;
    frameTime_ = unscaledDt * timeScale_;
    time_ += frameTime_;
    unscaledTime_ += unscaledDt;
  }
  void sceneLoaded() { sceneLoadedAt_ = time_; }

  float frameTime_ = 0;
  float realFrameTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double sceneLoadedAt_ = 0;
  float timeScale_ = 1;
  std::int64_t frameCount_ = 0;
};

}  // namespace bw
