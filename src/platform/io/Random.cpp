#include "platform/io/Random.h"

#include <algorithm>
#include <random>

namespace bw {

namespace {
// mt19937's output for a given seed is fixed by the standard, unlike the distributions.
std::mt19937& engine() {
  static std::mt19937 e;
  return e;
}
}  // namespace

void Random::seed(std::uint32_t seed) { engine().seed(seed); }
void Random::reset() { engine().seed(std::mt19937::default_seed); }

float Random::value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches both 0 and 1. The division is
  // done in double so the result does not depend on the float precision of the machine.
  const std::uint32_t bits = static_cast<std::uint32_t>(engine()()) >> 8;
  return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::range(float min, float max) {
  const double t = value();
  const float r = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * t);
  // Rounding may step just past an end; keep the promise that both ends bound the result.
  return std::clamp(r, std::min(min, max), std::max(min, max));
}

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  // Draws at or above the largest multiple of span are thrown away so every result is equally
  // likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t x;
  do {
    x = static_cast<std::uint32_t>(engine()());
  } while (x >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % span));
}

}  // namespace bw
