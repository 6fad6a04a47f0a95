/*
 * Moves whole files to and from strings, bytes unchanged.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bw::test {

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  // Replaces whatever the file held before.
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  // A missing file reads as an empty string.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace bw::test
