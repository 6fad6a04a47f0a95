#pragma once

#include <functional>
#include <utility>

namespace bw {

// Holds a window's frames to the display's refresh when presenting does not: some drivers claim
// vsync and return at once (software GL, virtual displays), and without a cap the loop would
// burn a core. A frame that comes sooner than a period after the one before waits until it is
// due, one period after the previous one was due, so the rate holds to the period however the
// sleeps round. A frame that took about a period or more (working vsync, or a slow frame) waits
// for nothing and the count starts again from it, so late frames are never made up with hurried
// ones and working vsync is never added to.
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

  // After a frame was shown: waits until it is due.
  void frameShown();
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
