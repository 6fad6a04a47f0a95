#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace bw::test {

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `name` in a folder of the test program's own under the system's temporary folder, one per
// `prefix`; the folders go again when the program ends, so runs leave nothing behind.
inline std::filesystem::path scratchFile(const std::string& prefix, const std::string& name) {
  struct Folders {
    std::map<std::string, std::filesystem::path> made;
    ~Folders() {
      std::error_code ec;
      for (const auto& [p, dir] : made) std::filesystem::remove_all(dir, ec);
    }
  };
  static Folders folders;
  auto [it, added] = folders.made.try_emplace(
      prefix, std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid())));
  std::filesystem::create_directories(it->second);
  return it->second / name;
}

}  // namespace bw::test
