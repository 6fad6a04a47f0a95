#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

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

  // Puts `items` in a random order: each gets a random key, in order, and they are sorted by it;
  // equal keys keep their order. Draws one number per item, so a seed gives the same order.
  template <class T>
  static void shuffle(std::vector<T>& items) {
    std::vector<std::pair<int, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items) keyed.emplace_back(range(0, std::numeric_limits<int>::max()), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) items[i] = std::move(keyed[i].second);
  }
};

}  // namespace bw
