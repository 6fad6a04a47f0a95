#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "app/CommandLine.h"

namespace bw {

class InputSource;

// What the program around the engine brings: where its own content is, where to print, and the
// pieces of the game the engine layer cannot know (the bot).
struct ProgramSetup {
  // The baked content of the build; content next to the executable is searched before it.
  std::filesystem::path builtInContent;
  // Folders searched after the --content folders and before the game's own content: the
  // development build's demo scenes.
  std::vector<std::filesystem::path> extraContent;
  // Whether the content installed next to the executable is searched; tools and tests that bring
  // all their own content switch it off.
  bool searchInstalledContent = true;
  std::ostream* out = nullptr;  // null: standard output
  std::ostream* err = nullptr;  // null: standard error
  // Makes the bot for --bot; without one, --bot only warns.
  std::function<std::unique_ptr<InputSource>()> makeBot;
  // Called after each frame is stepped and drawn (and its screenshots taken), with the frame's
  // number from 1; tools and tests watch or steer a run through it.
  std::function<void(std::int64_t frame)> afterFrame;
  // The pixel size of a headless run's screen, to play it as a window of that shape would; 0 x 0:
  // the game's reference size.
  int headlessWidth = 0, headlessHeight = 0;
};

// One run of the game as the command line asks: in a window, or headless for a fixed number of
// frames, from the first scene (Boot) or the one named. Sets up the data folder (saved preferences,
// analytics), the content folders, sound, drawing and input (live, recorded or replayed), runs the
// frames, takes the screenshots asked for, prints the state dump and saves everything at the end.
class Program {
 public:
  // Returns the exit code: 0 done, 1 could not run (no display, a screenshot or sound mix not taken or not wholly
  // written), 2 bad options or files (a recording that cannot be read or written), 3 a replay whose game state differs
  // from the recording's checksums (reported at the first frame that does).
  static int run(const CommandLine& options, const ProgramSetup& setup);
  // Reads the command line and runs; bad options print the message and the usage, and give 2.
  static int main(int argc, const char* const* argv, const ProgramSetup& setup);

  // Frames a headless run steps when neither --frames nor a replay says how many.
  static constexpr std::int64_t kDefaultHeadlessFrames = 600;
  // The game's reference frame time.
  static constexpr float kDefaultFrameTime = 1.f / 60.f;
  // A recording holds the game state's checksum after every this many frames, and after its last.
  static constexpr std::int64_t kChecksumEvery = 60;
};

}  // namespace bw
