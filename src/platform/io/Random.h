#pragma once

#include <cstdint>

namespace bw {

// The one source of randomness for the whole game, so a run started with the same seed replays
// the same way. The mapping from the generator's output to numbers is our own, not a standard
// library distribution, so a seed gives the same sequence with every compiler and library.
class Random {
 public:
  static void seed(std::uint32_t seed);
  // The sequence of a program that never seeded.
  static void reset();
  // A number in [0, 1], both ends included.
  static float value();
  // A number between min and max, both included (max < min is allowed and gives [max, min]).
  static float range(float min, float max);
  // An integer in [min, maxExclusive); min when maxExclusive <= min.
  static int range(int min, int maxExclusive);
};

}  // namespace bw
