#pragma once

#include <cstdint>
#include <functional>

#include "platform/render/FramePacer.h"

union SDL_Event;

namespace bw {

class Engine;
class Window;

struct LoopOptions {
  // Seconds per frame; 0 measures each frame's real time (at most Time::kMaxFrameTime).
  float fixedFrameTime = 0;
  // Stop after this many frames; negative runs until the window closes.
  std::int64_t maxFrames = -1;
  // Frames per second at most when the display's refresh rate is not known; 0 or less lets the
  // loop run as fast as it can. Vsync, where it works, holds the loop to the display instead.
  int fallbackFrameRate = 60;
};

// Runs the engine in a window: each turn reads SDL's events, steps one frame and shows it. While
// the program is in the background no frames are stepped. Closing the window (or
// the engine's application quitting) ends the loop.
class WindowedLoop {
 public:
  WindowedLoop(Engine& engine, Window& window);

  // Sees every SDL event before the loop handles it (touch and key input hook in here).
  std::function<void(const SDL_Event&)> onEvent;
  // After each frame is stepped and drawn, before it is shown, with the frame's number from 1.
  std::function<void(std::int64_t frame)> afterStep;
  // After each frame is shown: when its turn began and how long stepping, drawing and showing it
  // took, in seconds of the performance counter (waiting for the next frame left out).
  std::function<void(std::int64_t frame, double began, double work)> afterShown;

  // Returns the number of frames stepped.
  std::int64_t run(const LoopOptions& options = {});
  // One turn; false once the loop should end.
  bool turn(const LoopOptions& options);
  // What the loop does with one event: quit, focus, background, resize.
  void handle(const SDL_Event& event);

  std::int64_t framesStepped() const { return frames_; }

  // A measured frame time made safe to step with.
  static float clampFrameTime(float seconds);

 private:
  float nextFrameTime(const LoopOptions& options);
  // Waits out the rest of the frame when presenting came back sooner than the display refreshes.
  void pace(const LoopOptions& options);
  int displayRate(int fallback) const;

  Engine& engine_;
  Window& window_;
  std::int64_t frames_ = 0;
  std::uint64_t last_ = 0;  // performance counter at the previous step; 0 before the first
  FramePacer pacer_;
};

}  // namespace bw
