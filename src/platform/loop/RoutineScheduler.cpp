/*
 * Drives coroutines for behaviours, one entry for each started routine. A start runs the routine
 * to its first wait, and each later pass offers every live entry one step, which goes down through
 * awaited routines to the innermost one. Stopping marks an entry and frees its frame at once
 * unless the routine is on the call stack, in which case the step frees it on return. Entries
 * leave the list only when no step or pass is under way, because those address them by index.
 */
#include "platform/loop/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Time.h"

namespace bw {

// Entries hold bare handles, so frames still suspended have to be destroyed by hand.
RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

// An empty routine gets an empty id. Otherwise the entry takes over the frame and is listed before
// its first step, so the routine can already be found and stopped while it runs.
RoutineId RoutineScheduler::start(Behaviour& owner, Routine routine) {
  if (!routine) return {};
  entries_.push_back({nextId_++, Ref<Behaviour>(&owner), &owner, routine.release()});
  std::size_t index = entries_.size() - 1;
  RoutineId id{entries_[index].id};
  runStep(index, Phase::Frame, true);
  // The first step may have finished, failed or stopped the routine, and then there is nothing
  // left to refer to.
  return isRunning(id) ? id : RoutineId{};
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto& e : entries_) {
    if (e.id != id.value || e.stopped) continue;
    e.stopped = true;
    // A routine stopping itself is freed once it has suspended.
    if (!e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  }
  compact();
}

// Matches on the stored address rather than the Ref and never dereferences it, so it serves purely
// as a key.
template <class Owned>
void RoutineScheduler::stopWhere(Owned owned) {
  for (auto& e : entries_) {
    if (e.stopped || !owned(e.ownerAddress)) continue;
    e.stopped = true;
    if (!e.running && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  }
  compact();
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
  stopWhere([&](const Behaviour* o) { return o == &owner; });
}

void RoutineScheduler::stopAll(std::vector<const Behaviour*> owners) {
  if (owners.empty() || entries_.empty()) return;
  // Sorted once so that each entry needs only a binary search among the owners.
  std::sort(owners.begin(), owners.end());
  stopWhere([&](const Behaviour* o) { return std::binary_search(owners.begin(), owners.end(), o); });
}

bool RoutineScheduler::isRunning(RoutineId id) const {
  for (auto& e : entries_)
    if (e.id == id.value) return !e.stopped && e.handle;
  return false;
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped && e.handle; }));
}

bool RoutineScheduler::ready(Routine::promise_type& p, Phase phase) const {
  using W = Routine::Wait;
  // Checked before the frame test below, so a routine that suspends during a frame can still
  // resume at that frame's end.
  if (p.wait == W::EndOfFrame) return phase == Phase::EndOfFrame;
  if (phase != Phase::Frame) return false;
  // Nothing that suspended in this frame resumes in the same frame's routine phase.
  if (p.suspendedFrame >= time_.frameCount()) return false;
  switch (p.wait) {
    case W::None:
    case W::NextFrame:
      return true;
    case W::Seconds:
      // The small tolerance keeps rounding in the sum from costing an extra frame. A wait of 0.5
      // begun at time 2 is due at 2.5.
      return time_.time() >= p.resumeAt - 1e-9;
    case W::UnscaledSeconds:
      return time_.unscaledTime() >= p.resumeAt - 1e-9;
    case W::Until:
      return !p.condition || p.condition();
    default:
      return false;
  }
}

// Called after every unfinished step, even one that resumed nothing. The flag lets the clocks be
// read once per wait; otherwise the deadline would move on each frame and never arrive.
void RoutineScheduler::startWait(Routine::Handle h) const {
  while (h.promise().wait == Routine::Wait::Inner && h.promise().inner) h = h.promise().inner;
  auto& p = h.promise();
  if (!p.waitStarted) return;
  p.waitStarted = false;
  p.suspendedFrame = time_.frameCount();
  if (p.wait == Routine::Wait::Seconds) p.resumeAt = time_.time() + p.waitSeconds;
  if (p.wait == Routine::Wait::UnscaledSeconds) p.resumeAt = time_.unscaledTime() + p.waitSeconds;
}

// Works from the inside out: while an inner routine is unfinished, the outer one stays suspended.
// An inner error is rethrown without resuming the outer routine, so it ends the whole chain in
// runStep.
bool RoutineScheduler::advance(Routine::Handle h, Phase phase) {
  auto& p = h.promise();
  if (p.wait == Routine::Wait::Inner) {
    if (!advance(p.inner, phase)) return false;
    // The awaited routine has finished: the outer one goes on in the same pass.
    if (auto e = p.inner.promise().error) {
      p.inner = {};
      std::rethrow_exception(e);
    }
    p.inner = {};
  } else if (!ready(p, phase)) {
    return false;
  }
  // Cleared before resuming, so that a wait found afterwards is one the routine has just set.
  p.wait = Routine::Wait::None;
  h.resume();
  if (h.done()) {
    if (auto e = p.error) std::rethrow_exception(e);
    return true;
  }
  return false;
}

void RoutineScheduler::runStep(std::size_t index, Phase phase, bool first) {
  Entry* e = &entries_[index];
  Routine::Handle h = e->handle;
  bool finished = false;
  e->running = true;
  // Holds off compaction while the routine runs, since it may start or stop others and the index
  // must stay good.
  ++passDepth_;
  try {
    if (first) {
      h.resume();
      finished = h.done();
      if (finished && h.promise().error) std::rethrow_exception(h.promise().error);
    } else {
      finished = advance(h, phase);
    }
    if (!finished) startWait(h);
  } catch (const std::exception& ex) {
    Log::error(std::string("routine stopped by an error: ") + ex.what());
    finished = true;
  }
  --passDepth_;
  e = &entries_[index];  // the routine may have started others
  e->running = false;
  // Covers a routine that was stopped during its own step: stop left the frame alone because it
  // was running.
  if (finished || e->stopped) {
    e->stopped = true;
    if (e->handle) e->handle.destroy();
    e->handle = {};
  }
  compact();
}

void RoutineScheduler::resume(Phase phase) {
  // The count is taken up front, so routines started during this pass, which have already run
  // their first step, are not stepped again in it.
  std::size_t n = entries_.size();
  ++passDepth_;
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.stopped || !e.handle) continue;
    // The owner is gone, so the routine is freed without running again.
    if (e.owner == nullptr) {
      e.stopped = true;
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    runStep(i, phase, false);
  }
  --passDepth_;
  compact();
}

void RoutineScheduler::compact() {
  if (passDepth_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.handle; });
}

}  // namespace bw
