#pragma once

// The browser build's standard library converts only integers with to_chars and from_chars; the game
// writes and reads floating-point numbers with them too (settings, recordings, content). These write
// the fewest digits that read back as the same number, and read what from_chars's general format
// reads. The browser build includes this first in every file; elsewhere only the conversions in
// bw::web are there, for the tests to hold against the standard library's own.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace bw::web {

template <typename T>
std::to_chars_result writeFloat(char* first, char* last, T value) {
  char text[64];
  int length = 0;
  if (std::isnan(value)) {
    length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    length = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
  } else {
    // The fewest significant digits that read back exactly, in the shorter of the two notations.
    constexpr int kMost = std::is_same_v<T, float> ? 9 : 17;
    for (int digits = 1; digits <= kMost; ++digits) {
      length = std::snprintf(text, sizeof text, "%.*g", digits, double(value));
      const T back = std::is_same_v<T, float> ? T(std::strtof(text, nullptr)) : T(std::strtod(text, nullptr));
      if (back == value) break;
    }
    // Whole numbers are written out in digits unless that is longer.
    char plain[400];
    char* e = std::strchr(text, 'e');
    if (e != nullptr) {
      const int exponent = std::atoi(e + 1);
      if (exponent > 0 && exponent < 30) {
        const int n = std::snprintf(plain, sizeof plain, "%.0f", double(value));
        const T back = std::is_same_v<T, float> ? T(std::strtof(plain, nullptr)) : T(std::strtod(plain, nullptr));
        if (n > 0 && n <= length && back == value) {
          std::memcpy(text, plain, std::size_t(n) + 1);
          length = n;
        }
      }
    }
  }
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, std::size_t(length));
  return {first + length, std::errc{}};
}

template <typename T>
std::from_chars_result readFloat(const char* first, const char* last, T& value) {
  // strtod also skips spaces and takes a '+' and hexadecimal; from_chars takes none of them.
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
    return {first, std::errc::invalid_argument};
  const char* p = first;
  if (*p == '-') ++p;
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // from_chars reads the 0 alone and stops at the x.
    value = *first == '-' ? -T(0) : T(0);
    return {p + 1, std::errc{}};
  }
  char text[512];
  const std::size_t n = std::size_t(last - first) < sizeof text - 1 ? std::size_t(last - first) : sizeof text - 1;
  std::memcpy(text, first, n);
  text[n] = '\0';
  char* end = nullptr;
  errno = 0;
  const T parsed = std::is_same_v<T, float> ? T(std::strtof(text, &end)) : T(std::strtod(text, &end));
  if (end == text) return {first, std::errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text), std::errc::result_out_of_range};
  value = parsed;
  return {first + (end - text), std::errc{}};
}

}  // namespace bw::web

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
  return bw::web::writeFloat(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return bw::web::writeFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return bw::web::readFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return bw::web::readFloat(first, last, value);
}

}  // namespace std

#endif
