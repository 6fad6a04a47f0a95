#pragma once

#include <array>
#include <cstring>

namespace bw {

// Names an operation of a behaviour among its delayed calls, so that naming it again cancels them.
using CallKey = std::array<unsigned char, 16>;

template <class T>
CallKey callKeyOf(void (T::*op)()) {
  static_assert(sizeof(op) <= sizeof(CallKey));
  CallKey k{};
  std::memcpy(k.data(), &op, sizeof(op));
  return k;
}

}  // namespace bw
