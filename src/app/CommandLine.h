#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ParsedCommandLine;

// What the game was asked to do from the command line. Reading it is a pure function of the
// arguments: it never touches a file, a window or the log.
struct CommandLine {
  struct Screenshot {
    std::filesystem::path file;
    std::int64_t frame = 0;  // taken after this frame (from 1) is drawn
    bool operator==(const Screenshot&) const = default;
  };

  bool headless = false;
  std::string scene;  // empty: the first scene
  std::optional<std::int64_t> frames;
  std::optional<float> frameTime;  // --dt, seconds per frame
  std::optional<std::uint32_t> seed;
  std::filesystem::path dataDir;  // empty: the system's folder for the game's data
  std::vector<std::filesystem::path> contentDirs;
  bool bot = false;
  // --bot-skill: 1 plays as well as the bot can; lower reacts later and aims wider.
  float botSkill = 1;
  std::filesystem::path record;
  std::filesystem::path replay;
  std::vector<Screenshot> screenshots;
  std::filesystem::path audioOut;  // a WAV file the silent mix of a headless run goes to
  bool dumpState = false;
  std::string renderer = "auto";  // auto, software or gpu
  bool tuning = false;
  std::string language;  // empty: the saved one; "pseudo": widened, accented English labels
  bool verbose = false;
  bool help = false;
  bool version = false;

  // The arguments after the program's name. Each option takes its value as the next argument or
  // after '=' (--frames=30).
  static ParsedCommandLine parse(const std::vector<std::string>& args);
  static ParsedCommandLine parse(int argc, const char* const* argv);
  static std::string usage(std::string_view program = "bubblewake");

  // Exit code for options that cannot be used.
  static constexpr int kUsageError = 2;
};

struct ParsedCommandLine {
  std::optional<CommandLine> options;
  std::string error;  // set when options is not
};

}  // namespace bw
