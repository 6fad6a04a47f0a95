#include "platform/io/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace bw {
namespace {

std::vector<float> mixedDraws(int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(Random::value());
    out.push_back(Random::range(-5.f, 5.f));
    out.push_back(static_cast<float>(Random::range(0, 1000)));
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random::seed(42);
  const auto first = mixedDraws(200);
  Random::seed(42);
  EXPECT_EQ(mixedDraws(200), first);
  Random::seed(43);
  EXPECT_NE(mixedDraws(200), first);
}

// Pinned output: these must not change with the compiler or standard library, or recorded runs
// stop replaying. (mt19937's raw output is fixed by the C++ standard; the mapping is ours.)
TEST(RandomTest, SequenceForASeedIsPinned) {
  Random::seed(2024);
  std::array<int, 10> ints{};
  for (int& i : ints) i = Random::range(0, 100);
  EXPECT_EQ(ints, (std::array<int, 10>{12, 50, 84, 60, 23, 80, 50, 71, 73, 59}));
  Random::seed(2024);
  EXPECT_FLOAT_EQ(Random::value(), 0.588014543f);
}

TEST(RandomTest, RangesAreRespectedOverManyDraws) {
  Random::seed(7);
  float lo = 1.f, hi = 0.f;
  std::array<int, 10> buckets{};
  constexpr int kDraws = 200000;
  for (int i = 0; i < kDraws; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);

    const float f = Random::range(-2.5f, 4.f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 4.f);
    const float reversed = Random::range(3.f, 1.f);
    ASSERT_GE(reversed, 1.f);
    ASSERT_LE(reversed, 3.f);

    const int n = Random::range(-3, 7);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 7);
    ++buckets[n + 3];
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  // Every value of the int range comes up about equally often, both ends included.
  for (int count : buckets) {
    EXPECT_GT(count, kDraws / 10 * 9 / 10);
    EXPECT_LT(count, kDraws / 10 * 11 / 10);
  }
}

TEST(RandomTest, IntRangeEdgeCases) {
  Random::seed(1);
  EXPECT_EQ(Random::range(5, 5), 5);
  EXPECT_EQ(Random::range(5, 2), 5);
  EXPECT_EQ(Random::range(-1, -4), -1);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Random::range(9, 10), 9);
    const int wide = Random::range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
    const int top = Random::range(INT_MAX - 2, INT_MAX);
    ASSERT_GE(top, INT_MAX - 2);
    ASSERT_LT(top, INT_MAX);
  }
  EXPECT_EQ(Random::range(2.f, 2.f), 2.f);
}

}  // namespace
}  // namespace bw
