/*
 * Counts coroutine frames and records on the promise what each co_await waits for, so the
 * scheduler can read it after the suspension.
 */
#include "platform/scene/Routine.h"

#include <atomic>
#include <new>

namespace bw {

namespace {
std::size_t gLiveFrames = 0;
}

void* Routine::promise_type::operator new(std::size_t size) {
  ++gLiveFrames;
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p) {
  --gLiveFrames;
  ::operator delete(p);
}

std::size_t Routine::liveFrames() { return gLiveFrames; }

void WaitAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = kind;
  p.waitSeconds = seconds;
  p.waitStarted = true;
  p.condition = std::move(condition);
}

bool Routine::InnerAwaiter::await_ready() {
  // Awaiting an empty routine continues at once.
  if (!inner) return true;
  // The inner routine runs at once up to its first wait, like a started one.
  inner.handle_.resume();
  if (inner.handle_.done()) {
    // An error thrown before the inner routine's first wait surfaces at the outer one's co_await.
    if (auto e = inner.handle_.promise().error) std::rethrow_exception(e);
    return true;
  }
  return false;
}

void Routine::InnerAwaiter::await_suspend(Handle outer) {
  outer.promise().wait = Wait::Inner;
  // Only a borrowed handle: the awaiter, kept in the outer frame, owns the inner routine.
  outer.promise().inner = inner.handle_;
}

void Routine::InnerAwaiter::await_resume() {}

}  // namespace bw
