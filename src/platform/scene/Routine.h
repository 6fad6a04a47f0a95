#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/scene/Coroutine.h"

namespace bw {

// A resumable routine of a behaviour: a C++20 coroutine that waits on game time, frames or a
// condition between its steps. Created suspended; Behaviour::startRoutine runs it up to its first
// wait. Awaiting a routine inside another runs it as a step of the outer one.
class Routine {
 public:
  enum class Wait { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame, Until, Inner };

  struct promise_type {
    Wait wait = Wait::None;
    double resumeAt = 0;  // game (or unscaled) clock value for timed waits
    std::int64_t suspendedFrame = 0;
    // What a wait asks for, until the scheduler that resumed the routine reads its clocks for it
    // (resumeAt, suspendedFrame) as soon as the routine has suspended.
    double waitSeconds = 0;
    bool waitStarted = false;
    std::function<bool()> condition;
    std::coroutine_handle<promise_type> inner;  // the routine being awaited, if any
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Frames are counted so tests can show that a stopped routine's frame is freed.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  // Routine frames alive now, across the process.
  static std::size_t liveFrames();

  struct InnerAwaiter;
  InnerAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

struct Routine::InnerAwaiter {
  Routine inner;
  bool await_ready();
  void await_suspend(Handle outer);
  void await_resume();
};

inline Routine::InnerAwaiter Routine::operator co_await() && { return InnerAwaiter{std::move(*this)}; }

// Handle for stopping a started routine.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

struct WaitAwaiter {
  Routine::Wait kind;
  double seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const {}
};

// Waits this many seconds of scaled game time (stands still at time scale 0).
inline WaitAwaiter wait(double seconds) { return {Routine::Wait::Seconds, seconds, {}}; }
// Waits seconds of unscaled time, for what must move while the game stands still.
inline WaitAwaiter waitUnscaled(double seconds) { return {Routine::Wait::UnscaledSeconds, seconds, {}}; }
// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() { return {Routine::Wait::NextFrame, 0, {}}; }
// Resumes after this frame's drawing.
inline WaitAwaiter endOfFrame() { return {Routine::Wait::EndOfFrame, 0, {}}; }
// Resumes in the first routine phase, from the next frame on, in which the condition holds.
inline WaitAwaiter until(std::function<bool()> condition) { return {Routine::Wait::Until, 0, std::move(condition)}; }

}  // namespace bw
