#include "platform/render/FramePacer.h"

namespace bw {

namespace {

// A sleep can overrun by about a millisecond on a busy system, so the long sleep stops short by
// that much and the rest goes in naps this long.
constexpr double kSlack = 2e-3;
constexpr double kNap = 1e-3;
// Closer than this to the deadline is on time: another nap would overrun by more.
constexpr double kOnTime = 5e-5;
// A frame this close to its due time is on time: working vsync shows frames a period apart give
// or take this much.
constexpr double kOnTimeShare = 0.05;

}  // namespace

void FramePacer::frameShown() {
  const double now = clock_.now();
  if (period_ <= 0) return;
  const double deadline = due_ + period_;
  if (due_ < 0 || now >= deadline - period_ * kOnTimeShare) {
    due_ = now;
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
