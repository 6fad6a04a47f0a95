/*
 * Holds web::writeFloat and web::readFloat to the behaviour of std::to_chars and std::from_chars.
 * Written text is read back by the standard library and not by web::readFloat, so a mistake shared
 * by the two web functions cannot hide itself. The reader is run beside std::from_chars on the
 * same text and must agree on error code, stopping point and value.
 */
#include "platform/web/FloatCharConv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace bw {
namespace {

// The browser build's conversions stand in for the standard library's: the same text must read as
// the same number, and what they write must read back exactly, here against this library's own.

template <typename T>
std::string written(T value) {
  char buf[64];
  auto r = web::writeFloat(buf, buf + sizeof buf, value);
  EXPECT_EQ(r.ec, std::errc{});
  // The text has no terminating zero; r.ptr marks its end.
  return std::string(buf, r.ptr);
}

template <typename T>
bool sameBits(T a, T b) {
  // Comparing bits tells -0 from 0, which == takes as equal. NaN never equals itself under == and
  // may come back with other bits, so callers test for it first.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
void expectReadsBack(T value) {
  const std::string text = written(value);
  T back{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), back);
  // A failed ASSERT leaves just this helper; the caller's loop goes on to the next value.
  ASSERT_EQ(r.ec, std::errc{}) << text;
  EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
  if (std::isnan(value)) {
    EXPECT_TRUE(std::isnan(back)) << text;
  } else {
    EXPECT_TRUE(sameBits(back, value)) << text << " read back as " << back;
  }
  // No longer than the standard library's shortest text.
  char own[64];
  auto o = std::to_chars(own, own + sizeof own, value);
  EXPECT_LE(text.size(), std::size_t(o.ptr - own) + 1) << text << " vs " << std::string(own, o.ptr);
}

TEST(FloatCharConvTest, WrittenNumbersReadBackExactly) {
  const float floats[] = {0.f,
                          -0.f,
                          1.f,
                          -1.f,
                          0.1f,
                          0.5f,
                          1e6f,
                          1.2e6f,
                          123.456f,
                          3.4028235e38f,
                          1.17549435e-38f,
                          1e-45f,
                          16777216.f,
                          0.016666668f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float f : floats) expectReadsBack(f);
  // The literal 9007199254740993 is 2^53 + 1, which a double cannot hold, so the value tested is
  // 9007199254740992.
  const double doubles[] = {0.0, 0.1, 1.0 / 3, 1e300, 5e-324, 9007199254740993.0, -2.5};
  for (double d : doubles) expectReadsBack(d);

  // The fixed seed repeats the same values on each run. Raw bit patterns spread over the
  // exponents, where evenly drawn numbers would seldom be tiny.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    expectReadsBack(f);
  }
}

TEST(FloatCharConvTest, WholeNumbersAreWrittenInDigits) {
  EXPECT_EQ(written(1.f), "1");
  EXPECT_EQ(written(250.f), "250");
  EXPECT_EQ(written(1200000.f), "1200000");
  EXPECT_EQ(written(0.5f), "0.5");
  EXPECT_EQ(written(-0.f), "-0");
}

TEST(FloatCharConvTest, TooSmallABufferIsRefused) {
  char buf[3];
  // "123.25" needs six characters and the buffer has three; as with std::to_chars, a refusal
  // returns the end of the buffer.
  auto r = web::writeFloat(buf, buf + sizeof buf, 123.25f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(FloatCharConvTest, ReadsWhatTheStandardLibraryReads) {
  const char* inputs[] = {"1",   "-1.5",  "0.016666668", "1e10",  "1.5xyz", "+1",   " 1",   "",     "-",
                          "abc", ".5",    "5.",          "1e",    "1e+",    "0x10", "-0x1", "inf",  "-infinity",
                          "nan", "1e999", "-1e999",      "1e-60", "00012",  "1,5",  "\t2",  "1e5e5"};
  for (const char* text : inputs) {
    const std::size_t n = std::strlen(text);
    // Both start from 42 so that a failed read shows whether it touched the value: "abc" must
    // leave 42 in each.
    float ours = 42.f;
    float theirs = 42.f;
    auto a = web::readFloat(text, text + n, ours);
    auto b = std::from_chars(text, text + n, theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    EXPECT_EQ(a.ptr - text, b.ptr - text) << '"' << text << '"';
    if (std::isnan(theirs)) {
      EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
    } else {
      EXPECT_TRUE(sameBits(ours, theirs)) << '"' << text << "\": " << ours << " vs " << theirs;
    }
  }
}

}  // namespace
}  // namespace bw
