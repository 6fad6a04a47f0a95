#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class Behaviour;
class Time;

// Keeps the started routines in start order and resumes those whose wait is over.
class RoutineScheduler {
 public:
  enum class Phase { Frame, EndOfFrame };

  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. A routine that finishes there gets no id.
  RoutineId start(Behaviour& owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Behaviour& owner);
  // The routines of every one of these behaviours, in one pass over the routines.
  void stopAll(std::vector<const Behaviour*> owners);
  bool isRunning(RoutineId id) const;
  std::size_t count() const;

  void resume(Phase phase);

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Behaviour> owner;
    const Behaviour* ownerAddress;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
  };

  // Resumes `h` (or the routine it awaits) if its wait is over; true when `h` has finished.
  bool advance(Routine::Handle h, Phase phase);
  bool ready(Routine::promise_type& p, Phase phase) const;
  // Reads the clocks for the wait the routine (or the one it awaits) has just begun.
  void startWait(Routine::Handle h) const;
  template <class Owned>
  void stopWhere(Owned owned);
  void runStep(std::size_t index, Phase phase, bool first);
  void compact();

  const Time& time_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int passDepth_ = 0;
};

}  // namespace bw
