#include "platform/render/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bw {
namespace {

// A clock that moves only when the frame works, presents or sleeps. Sleeps overrun as a busy
// system's do: short naps by a little, long sleeps by `overrun`.
struct FakeClock {
  double t = 100;
  double overrun = 0;
  int sleeps = 0;
  FramePacer::Clock clock() {
    return {[this] { return t; },
            [this](double s) {
              ++sleeps;
              t += s + (s > 1e-3 ? overrun : 2e-5);
            }};
  }
};

struct PaceCase {
  const char* what;
  double work;      // seconds of each frame before presenting
  double overrun;   // how far a long sleep overshoots
  bool vsyncWaits;  // presenting waits for the next refresh of a 60 Hz display
  double wantMean;  // seconds between frames
  double wantP99;   // at most
  bool wantsSleep;
};

TEST(FramePacer, HoldsFramesToThePeriod) {
  const double period = 1.0 / 60;
  const PaceCase cases[] = {
      {"presenting returns at once", 0.003, 0, false, period, 0.0175, true},
      {"sleeps overrun by a millisecond", 0.003, 1e-3, false, period, 0.018, true},
      {"sleeps overrun by two milliseconds", 0.008, 2e-3, false, period, 0.0185, true},
      {"a frame that takes most of the period", 0.015, 1e-3, false, period, 0.018, true},
      {"working vsync does the waiting", 0.003, 1e-3, true, period, 0.0175, false},
      {"frames slower than the display are not held up", 0.025, 1e-3, false, 0.025, 0.0255, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock fake;
    fake.overrun = c.overrun;
    FramePacer pacer(fake.clock());
    pacer.setPeriod(period);
    std::vector<double> intervals;
    double last = fake.t;
    for (int frame = 0; frame < 600; ++frame) {
      fake.t += c.work;
      if (c.vsyncWaits) fake.t = std::ceil(fake.t / period) * period;
      pacer.frameShown();
      if (frame > 0) intervals.push_back(fake.t - last);
      last = fake.t;
    }
    double sum = 0;
    for (double i : intervals) sum += i;
    const double mean = sum / double(intervals.size());
    std::sort(intervals.begin(), intervals.end());
    const double p99 = intervals[intervals.size() * 99 / 100];
    EXPECT_NEAR(1 / mean, 1 / c.wantMean, 0.5) << "frames per second";
    EXPECT_LE(p99, c.wantP99);
    EXPECT_GE(intervals.front(), std::min(c.wantMean, period) - 2e-3) << "no frame much early";
    EXPECT_EQ(fake.sleeps > 0, c.wantsSleep) << fake.sleeps << " sleeps";
  }
}

TEST(FramePacer, ALateFrameIsNotMadeUpWithHurriedOnes) {
  FakeClock fake;
  FramePacer pacer(fake.clock());
  const double period = 1.0 / 60;
  pacer.setPeriod(period);
  std::vector<double> shown;
  for (int frame = 0; frame < 20; ++frame) {
    fake.t += frame == 10 ? 0.1 : 0.002;  // one frame stalls (a scene load)
    pacer.frameShown();
    shown.push_back(fake.t);
  }
  for (std::size_t i = 12; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], period, 2e-4) << i;
}

TEST(FramePacer, AWaitTakesAFewSleepsNotASpinOfNaps) {
  // Every wake-up costs the processor: a paused or idle screen that wakes ten times a frame uses a
  // good share of what it costs to draw one.
  FakeClock fake;
  FramePacer pacer(fake.clock());
  const double period = 1.0 / 60;
  pacer.setPeriod(period);
  pacer.frameShown();
  for (int frame = 0; frame < 60; ++frame) {
    fake.t += 0.002;
    const int before = fake.sleeps;
    const double from = fake.t;
    pacer.frameShown();
    EXPECT_LE(fake.sleeps - before, 4) << frame;
    EXPECT_NEAR(fake.t - from, period - 0.002, 1e-4) << "and the frame is still on time";
  }
}

TEST(FramePacer, NoPeriodNoWaitAndAResetStartsAgain) {
  FakeClock fake;
  FramePacer pacer(fake.clock());
  for (int i = 0; i < 10; ++i) pacer.frameShown();
  EXPECT_EQ(fake.sleeps, 0);
  pacer.setPeriod(0.02);
  pacer.frameShown();
  fake.t += 5;  // in the background
  pacer.reset();
  const double back = fake.t;
  pacer.frameShown();
  EXPECT_EQ(fake.t, back) << "the first frame after a reset waits for nothing";
  pacer.frameShown();
  EXPECT_NEAR(fake.t - back, 0.02, 1e-4);
}

TEST(FramePacer, UnknownRefreshRatesAreTakenAsSixtyHertz) {
  EXPECT_DOUBLE_EQ(FramePacer::periodOf(0), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer::periodOf(-1), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer::periodOf(144), 1.0 / 144);
}

}  // namespace
}  // namespace bw
