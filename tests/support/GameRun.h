#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/io/Log.h"

namespace bw::test {

// What one run of the whole game inside a test left behind: its exit code, what it printed and
// what it logged.
struct GameRun {
  int exitCode = -1;
  std::string out, err;
  std::vector<std::string> warnings, errors;
};

// Runs `bubblewake args...` on the content the arguments name (never an installed game's), with
// the hooks of `setup` (after each frame, the bot), and catches its output and its log.
inline GameRun runGame(const std::vector<std::string>& args, ProgramSetup setup = {}) {
  std::vector<const char*> argv{"bubblewake"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  setup.searchInstalledContent = false;
  setup.out = &out;
  setup.err = &err;
  GameRun run;
  {
    Log::Capture log;
    run.exitCode = Program::main(int(argv.size()), argv.data(), setup);
    run.warnings = log.messages(LogLevel::Warning);
    run.errors = log.messages(LogLevel::Error);
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace bw::test
