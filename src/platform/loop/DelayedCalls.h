#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/CallKey.h"
#include "platform/scene/Ref.h"

namespace bw {

class Behaviour;
class Time;

// Calls of a behaviour's operations after a delay, once or repeatedly, on scaled game time.
// A call is dropped when its behaviour is destroyed.
class DelayedCalls {
 public:
  // Identifies an operation of a behaviour so that it can be cancelled by naming it again.
  using Key = CallKey;

  template <class T>
  static Key keyOf(void (T::*op)()) {
    return callKeyOf(op);
  }

  explicit DelayedCalls(const Time& time) : time_(time) {}

  void schedule(Behaviour& owner, Key key, std::function<void()> call, double delay, double every);
  // Cancels the owner's calls with this key, or all of the owner's calls when key is null.
  void cancel(const Behaviour& owner, const Key* key);
  // Every call of every one of these behaviours, in one pass over the calls.
  void cancelAll(std::vector<const Behaviour*> owners);
  bool pending(const Behaviour& owner, const Key* key) const;
  std::size_t count() const { return calls_.size(); }

  // Runs the calls that are due, in the order they were asked for.
  void run();

 private:
  struct Call {
    Ref<Behaviour> owner;
    const Behaviour* ownerAddress;
    Key key;
    std::function<void()> call;
    double due;
    double every;  // < 0: once
    bool cancelled = false;
  };

  const Time& time_;
  std::vector<Call> calls_;
  bool running_ = false;
};

}  // namespace bw
