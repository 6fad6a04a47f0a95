#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace bw::test {

// A table case's name as the test list shows it: the words of `text` run together, each one
// capitalised, letters and digits only ("--frames needs a value" gives "FramesNeedsAValue").
inline std::string caseName(std::string_view text) {
  std::string out;
  bool wordStart = true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c)) {
      wordStart = true;
      continue;
    }
    out += wordStart ? char(std::toupper(c)) : char(c);
    wordStart = false;
  }
  return out.empty() ? std::string("Empty") : out;
}

// Names every case of a table after its `name` field.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.name);
  }
};

}  // namespace bw::test
