/*
 * Drives coroutine routines and delayed method calls frame by frame and checks which of their
 * steps run, in what order and on which frame. The behaviours append text to a journal owned by
 * the test, often with the frame number in it, so comparing one list covers both order and timing.
 * A harness step advances one frame of 1/60 s of game time at time scale 1. The journal pointer
 * has to be set before anything is started, because a routine runs up to its first wait inside
 * startRoutine.
 */
#include <gtest/gtest.h>

#include "support/Harness.h"

namespace bw {
namespace {

using Journal = std::vector<std::string>;

class Runner : public Behaviour {
 public:
  Journal* j = nullptr;

  Routine waits(double seconds) {
    j->push_back("start");
    co_await wait(seconds);
    j->push_back("after " + std::to_string(engine().time().frameCount()));
  }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      j->push_back("frame " + std::to_string(engine().time().frameCount()));
    }
  }
  Routine unscaled(double seconds) {
    co_await waitUnscaled(seconds);
    j->push_back("unscaled");
  }
  Routine untilFlag(bool* flag) {
    co_await until([flag] { return *flag; });
    j->push_back("flag " + std::to_string(engine().time().frameCount()));
  }
  Routine inner() {
    j->push_back("inner start");
    co_await wait(0.05);
    j->push_back("inner end");
  }
  Routine outer() {
    j->push_back("outer start");
    co_await inner();
    j->push_back("outer end");
  }
  // Takes the id by pointer because it is known only once startRoutine has returned; the first
  // nextFrame puts off reading it until then.
  Routine stopsItself(RoutineId* id) {
    co_await nextFrame();
    // Stopping the routine from within does not unwind it: the line below still runs, and the next
    // co_await is where it ends for good.
    stopRoutine(*id);
    j->push_back("still running to the next wait");
    co_await nextFrame();
    j->push_back("never");
  }
  Routine deactivatesOwner() {
    co_await nextFrame();
    object().setActive(false);
    j->push_back("step ends");
    co_await nextFrame();
    j->push_back("never");
  }
  Routine throws() {
    co_await nextFrame();
    throw std::runtime_error("routine failed");
  }
};

// The journal is declared before the harness, so it is destroyed after it and outlives the Runner
// that points to it.
struct Fixture {
  Journal j;
  test::Harness h;
  Runner* r;
  Fixture() {
    r = &h.make("runner").addComponent<Runner>();
    r->j = &j;
  }
};

TEST(Routine, StartRunsToFirstWaitThenResumesAfterGameTime) {
  Fixture f;
  f.r->startRoutine(f.r->waits(0.1));
  EXPECT_EQ(f.j, Journal{"start"});
  f.h.step(5);  // 5/60 s < 0.1 s
  EXPECT_EQ(f.j.size(), 1u);
  f.h.step(1);  // 6/60 s = 0.1 s
  EXPECT_EQ(f.j.back(), "after 6");
}

TEST(Routine, TimedWaitStandsStillAtTimeScaleZero) {
  Fixture f;
  f.r->startRoutine(f.r->waits(0.05));
  f.r->startRoutine(f.r->unscaled(0.05));
  f.h.engine().time().setTimeScale(0);
  f.h.step(30);
  EXPECT_EQ(f.j, (Journal{"start", "unscaled"})) << "unscaled waits go on while the game stands still";
  f.h.engine().time().setTimeScale(1);
  // The 30 frames at scale 0 were counted but added no game time, so 0.05 s still needs 3 frames
  // and the wait ends on frame 33.
  f.h.step(3);
  EXPECT_EQ(f.j.back(), "after 33");
}

TEST(Routine, NextFrameAndUntil) {
  Fixture f;
  bool flag = false;
  f.r->startRoutine(f.r->frames(3));
  f.r->startRoutine(f.r->untilFlag(&flag));
  f.h.step(4);
  EXPECT_EQ(f.j, (Journal{"frame 1", "frame 2", "frame 3"}));
  flag = true;
  // The condition was still false on frame 4, so frame 5 is the first on which the wait can end.
  f.h.step();
  EXPECT_EQ(f.j.back(), "flag 5");
}

TEST(Routine, AwaitingAnotherRoutineRunsItAsAStep) {
  Fixture f;
  f.r->startRoutine(f.r->outer());
  EXPECT_EQ(f.j, (Journal{"outer start", "inner start"}));
  f.h.step(2);
  EXPECT_EQ(f.j.size(), 2u);
  f.h.step(1);  // 3/60 = 0.05
  EXPECT_EQ(f.j, (Journal{"outer start", "inner start", "inner end", "outer end"}));
}

TEST(Routine, StopFromInsideFinishesTheStepAndNeverResumes) {
  Fixture f;
  // Counts coroutine frames, not engine frames. Comparing with a baseline keeps the check
  // independent of routines that are alive elsewhere.
  std::size_t before = Routine::liveFrames();
  RoutineId id;
  id = f.r->startRoutine(f.r->stopsItself(&id));
  EXPECT_TRUE(f.r->isRoutineRunning(id));
  f.h.step(5);
  EXPECT_EQ(f.j, Journal{"still running to the next wait"});
  EXPECT_FALSE(f.r->isRoutineRunning(id));
  EXPECT_EQ(Routine::liveFrames(), before);
}

TEST(Routine, DeactivatingItsObjectStopsIt) {
  Fixture f;
  std::size_t before = Routine::liveFrames();
  f.r->startRoutine(f.r->deactivatesOwner());
  f.h.step(5);
  // Switching the object back on must not revive the routine, so five more frames run before the
  // journal is checked.
  f.r->object().setActive(true);
  f.h.step(5);
  EXPECT_EQ(f.j, Journal{"step ends"});
  EXPECT_EQ(Routine::liveFrames(), before);
}

TEST(Routine, OwnerDestroyedWhileSuspendedFreesTheFrame) {
  Fixture f;
  std::size_t before = Routine::liveFrames();
  f.r->startRoutine(f.r->waits(10));
  f.r->startRoutine(f.r->outer());
  EXPECT_EQ(Routine::liveFrames(), before + 3);  // waits, outer, and the inner it awaits
  f.h.engine().destroy(&f.r->object());
  f.h.step();
  EXPECT_EQ(Routine::liveFrames(), before);
  EXPECT_EQ(f.h.engine().routines().count(), 0u);
}

TEST(Routine, ErrorInsideIsLoggedAndStopsOnlyThatRoutine) {
  Fixture f;
  f.r->startRoutine(f.r->throws());
  // Shares its owner with the failing routine, and its entry for frame 2 comes after the throw on
  // frame 1, which shows that the owner's other routines go on.
  f.r->startRoutine(f.r->frames(2));
  f.h.step(3);
  EXPECT_EQ(f.h.errors(), 1);
  EXPECT_TRUE(f.h.log().contains("routine failed"));
  EXPECT_EQ(f.j, (Journal{"frame 1", "frame 2"}));
}

TEST(Routine, StartOnInactiveObjectWarnsAndDoesNothing) {
  Fixture f;
  f.r->object().setActive(false);
  EXPECT_FALSE(f.r->startRoutine(f.r->frames(1)));
  EXPECT_EQ(f.h.warnings(), 1);
}

class Caller : public Behaviour {
 public:
  Journal* j = nullptr;
  int repeats = 0;
  void Once() { j->push_back("once " + std::to_string(engine().time().frameCount())); }
  void Again() {
    j->push_back("again " + std::to_string(engine().time().frameCount()));
    // Cancels from inside the call being run, on its third run.
    if (++repeats == 3) cancelCalls(&Caller::Again);
  }
};

TEST(DelayedCall, RunsOnceAfterDelayAndRepeatsUntilCancelled) {
  Journal j;
  test::Harness h;
  auto& c = h.make("c").addComponent<Caller>();
  c.j = &j;
  c.callAfter(&Caller::Once, 0.05);
  c.callEvery(&Caller::Again, 0.0, 0.1);
  EXPECT_TRUE(c.isCallPending(&Caller::Once));
  // Repeats count from the time a call was due, not from the frame it ran on: due at 0, 0.1 and
  // 0.2 s gives frames 1, 6 and 12. Twenty frames also go past 0.3 s, frame 18, where a fourth run
  // would show up.
  h.step(20);
  EXPECT_EQ(j, (Journal{"again 1", "once 3", "again 6", "again 12"}));
  EXPECT_FALSE(c.isCallPending());
}

TEST(DelayedCall, CancelledOrOwnerDestroyedNeverRuns) {
  Journal j;
  test::Harness h;
  auto& a = h.make("a").addComponent<Caller>();
  auto& b = h.make("b").addComponent<Caller>();
  a.j = b.j = &j;
  a.callAfter(&Caller::Once, 0.05);
  a.cancelCalls(&Caller::Once);
  b.callAfter(&Caller::Once, 0.05);
  h.engine().destroy(&b.object());
  h.step(10);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(h.engine().delayedCalls().count(), 0u);
}

TEST(DelayedCall, StandsStillAtTimeScaleZero) {
  Journal j;
  test::Harness h;
  auto& c = h.make("c").addComponent<Caller>();
  c.j = &j;
  c.callAfter(&Caller::Once, 0.05);
  h.engine().time().setTimeScale(0);
  h.step(20);
  EXPECT_TRUE(j.empty());
  h.engine().time().setTimeScale(1);
  h.step(4);
  EXPECT_EQ(j.size(), 1u);
}

}  // namespace
}  // namespace bw
