// Feeds arbitrary bytes to the saved preferences as if they were prefs.json on disk.
// Whatever the file holds, loading must not crash, must warn at most once, and whatever was loaded
// must save, within the size a load accepts, and load back exactly, without a warning.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/Log.h"
#include "platform/io/Prefs.h"

namespace {

namespace fs = std::filesystem;

// One folder per process, so parallel fuzzing jobs never share files; TMPDIR picks where (a RAM
// disk makes the saves much cheaper). It is emptied and removed after each input.
fs::path workDir() { return fs::temp_directory_path() / ("bw-fuzz-prefs-" + std::to_string(::getpid())); }

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_prefs: %s\n", what);
  std::abort();
}

bool sameEntries(const bw::Prefs& a, const bw::Prefs& b) {
  if (a.entries().size() != b.entries().size()) return false;
  for (const auto& [key, value] : a.entries()) {
    auto it = b.entries().find(key);
    if (it == b.entries().end() || it->second.index() != value.index()) return false;
    if (auto* f = std::get_if<float>(&value)) {
      // A NaN is stored as "nan"; its payload bits are not kept.
      float g = std::get<float>(it->second);
      if (std::isnan(*f) && std::isnan(g)) continue;
      if (std::memcmp(f, &g, sizeof g) != 0) return false;
    } else if (it->second != value) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = workDir();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  bw::Log::Capture cap;
  bw::Prefs prefs(file);
  check(cap.count(bw::LogLevel::Warning) <= 1, "more than one warning for one file");

  // Every stored entry answers its own type's getter and gives the fallback to the others.
  for (const auto& [key, value] : prefs.entries()) {
    check(prefs.hasKey(key), "entry without its key");
    if (auto* i = std::get_if<int>(&value)) {
      check(prefs.getInt(key, *i ^ 1) == *i, "int entry not returned");
      check(prefs.getString(key, "fb") == "fb", "int entry read as a string");
    } else if (std::holds_alternative<float>(value)) {
      check(prefs.getInt(key, 12345) == 12345, "float entry read as an int");
    } else {
      check(prefs.getFloat(key, 2.5f) == 2.5f, "string entry read as a float");
      check(prefs.getString(key) == std::get<std::string>(value), "string entry not returned");
    }
  }
  if (!prefs.entries().empty()) {
    const std::string first = prefs.entries().begin()->first;
    prefs.setString(first + "-copy", first);
    prefs.setFloat(first, prefs.getFloat(first, 0.5f) * 2.f);
  }
  prefs.setInt("sound", prefs.getInt("sound") + 1);

  check(prefs.save(), "save failed");
  check(!prefs.changed(), "still changed after a save");
  check(fs::file_size(file) <= (1u << 20), "saved a file larger than a load accepts");
  cap.clear();
  bw::Prefs again(file);
  check(cap.count(bw::LogLevel::Warning) == 0, "a file we wrote did not load cleanly");
  check(sameEntries(prefs, again), "entries changed through a save and load");
  fs::remove_all(dir);
  return 0;
}
