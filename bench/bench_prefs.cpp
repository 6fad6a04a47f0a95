// Loading saved preferences of 1,000 to 65,000 small entries, the largest close to the most a file
// may hold; and saving them back. The files are written in a temporary folder at start-up.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/Log.h"
#include "platform/io/Prefs.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

fs::path benchDir() { return fs::temp_directory_path() / ("bw-bench-prefs-" + std::to_string(::getpid())); }

// Three-letter keys keep 65,000 entries under the size a preferences file may have.
std::string keyOf(int i) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string key(3, 'a');
  for (char& c : key) {
    c = kLetters[i % 62];
    i /= 62;
  }
  return key;
}

fs::path writePrefs(int count) {
  const fs::path file = benchDir() / ("prefs-" + std::to_string(count) + ".json");
  if (fs::exists(file)) return file;
  fs::create_directories(file.parent_path());
  std::string text = "{\"version\":1,\"entries\":{";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += "\"" + keyOf(i) + "\":{\"int\":" + std::to_string(i % 10) + "}";
  }
  text += "}}";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

void BM_PrefsLoad(benchmark::State& state) {
  const fs::path file = writePrefs(int(state.range(0)));
  state.counters["bytes"] = double(fs::file_size(file));
  Log::Capture quiet;
  for (auto _ : state) {
    Prefs p(file);
    if (p.entries().size() != std::size_t(state.range(0))) state.SkipWithError("entries were lost");
    benchmark::DoNotOptimize(p.entries().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrefsLoad)->Arg(1000)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_PrefsSave(benchmark::State& state) {
  const fs::path source = writePrefs(int(state.range(0)));
  const fs::path file = benchDir() / ("saved-" + std::to_string(state.range(0)) + ".json");
  fs::copy_file(source, file, fs::copy_options::overwrite_existing);
  Log::Capture quiet;
  Prefs p(file);
  for (auto _ : state) {
    p.setInt("aaa", p.getInt("aaa") + 1);
    if (!p.save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrefsSave)->Arg(1000)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);

struct RemoveFiles {
  ~RemoveFiles() {
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
  }
} removeFiles;

}  // namespace
}  // namespace bw
