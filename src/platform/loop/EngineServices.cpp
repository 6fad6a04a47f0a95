/*
 * Hands out slot numbers, shared by every engine in the process.
 */
#include "platform/loop/EngineServices.h"

#include <atomic>

namespace bw {

std::size_t EngineServices::newSlot() {
  static std::atomic<std::size_t> next{0};
  // Atomic, so two threads asking at once still get different numbers.
  return next++;
}

}  // namespace bw
