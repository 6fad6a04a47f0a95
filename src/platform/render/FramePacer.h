#pragma once

#include <functional>

namespace bw {

// Holds a window's frames to the display's refresh when presenting does not: some drivers claim
// vsync and return at once (software GL, virtual displays), and without a cap the loop would
// burn a core. Frames are due one period after the previous one was due, so the rate holds to the
// period on average however the sleeps round; a frame that came late starts the count again
// rather than hurrying the frames after it. Where presenting did wait for the display, that wait
// is the pacing and nothing is added to it.
class FramePacer {
 public:
  struct Clock {
    std::function<double()> now;        // seconds, from any start
    std::function<void(double)> sleep;  // at least this many seconds, give or take the system's slack
  };

  // The period used when the display's refresh rate is not known.
  static constexpr double kFallbackRate = 60;

  explicit FramePacer(Clock clock) : clock_(std::move(clock)) {}

  // Seconds between frames; 0 or less leaves the loop unpaced.
  void setPeriod(double seconds) { period_ = seconds; }
  double period() const { return period_; }
  // Frames per second to period: a rate of 0 or less (unknown) is taken as kFallbackRate.
  static double periodOf(double refreshRate) { return 1.0 / (refreshRate > 0 ? refreshRate : kFallbackRate); }

  // After a frame was shown; `presentSeconds` is how long presenting it waited for the display
  // (0 where it never waits). Waits until the next frame is due.
  void frameShown(double presentSeconds);
  // Forgets the last frame (after a pause in the background).
  void reset() { due_ = -1; }

 private:
  // Sleeps to a little before `deadline`, then in short naps to it.
  void waitUntil(double deadline);

  Clock clock_;
  double period_ = 0;
  double due_ = -1;  // when the last frame was due; negative before the first
};

}  // namespace bw
