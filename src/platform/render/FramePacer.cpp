#include "platform/render/FramePacer.h"

namespace bw {

namespace {

// A sleep can overrun by about a millisecond on a busy system, so the long sleep stops short by
// that much and the rest goes in naps this long.
constexpr double kSlack = 2e-3;
constexpr double kNap = 2e-4;
// Closer than this to the deadline is on time: another nap would overrun by more.
constexpr double kOnTime = 5e-5;
// Presenting that took this share of a period was waiting for the display.
constexpr double kWaitedForDisplay = 0.25;

}  // namespace

void FramePacer::frameShown(double presentSeconds) {
  const double now = clock_.now();
  if (period_ <= 0) return;
  if (due_ < 0 || presentSeconds >= period_ * kWaitedForDisplay) {
    due_ = now;
    return;
  }
  const double deadline = due_ + period_;
  if (now >= deadline) {
    // Late by more than a whole frame: start again from now instead of running frames back to back.
    due_ = now - deadline > period_ ? now : deadline;
    return;
  }
  waitUntil(deadline);
  due_ = deadline;
}

void FramePacer::waitUntil(double deadline) {
  double left = deadline - clock_.now();
  if (left > kSlack) {
    clock_.sleep(left - kSlack);
    left = deadline - clock_.now();
  }
  while (left > kOnTime) {
    clock_.sleep(left < kNap ? left : kNap);
    left = deadline - clock_.now();
  }
}

}  // namespace bw
