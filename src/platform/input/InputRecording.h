#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputSource.h"

namespace bw {

// The touches of a run, frame by frame, as a text file a person can read and edit:
//
//   bubblewake-input 2            the format and its version
//   dt 0.016666668                the run's fixed frame time in seconds; 0 when frames were timed
//   seed 42                       the seed of the run's random numbers
//   1 0                           frame 1: no finger down
//   2 1 540 960                   frame 2: one finger at (540, 960)
//   3 2 540 955.5 100 200 back    two fingers, and back was pressed
//   4 1 541 950 dt=0.0171         a frame that took 0.0171 s (a timed run)
//   check 60 00c0ffee12345678     the game state's checksum after frame 60
//   end                           the run ended here; a file without it was cut short
//
// Positions are in the game's reference units, a 1080 x 1920 screen from the bottom-left, whatever
// the size of the window the run was played in: the largest 9:16 view in the middle of the window
// (the letterboxed view of a level, with bars beside or above it) is the reference screen, so a
// touch lands on the same spot of the level in every window shape. Version 1 files (still read) held the pixels of the
// screen they were played on and had neither checks nor an end line.
//
// Frames count from 1 and rise; a frame left out keeps the fingers of the one before it (but not
// its back press). Blank lines and lines starting with '#' are skipped; dt and seed may be left
// out. Positions are written with as many digits as it takes to read back the same float.
class InputRecording {
 public:
  static constexpr int kVersion = 2;
  static constexpr int kPixelVersion = 1;
  static constexpr std::string_view kMagic = "bubblewake-input";
  // More fingers than any screen reports: a count above this is a damaged file.
  static constexpr int kMaxTouches = 20;
  // An hour of play at 60 frames a second, far longer than a level lasts; a larger frame number
  // is a damaged file (a replay plays every frame up to its last).
  static constexpr std::int64_t kMaxFrame = 216'000;
  // Some six times what an hour of play takes with every frame written out.
  static constexpr std::uintmax_t kMaxBytes = 16u << 20;
  // A frame's time is at most this many seconds.
  static constexpr float kMaxFrameTime = 60.f;

  struct Frame {
    std::int64_t number = 0;
    FrameInput input;
    float frameTime = 0;  // 0: not given
    bool operator==(const Frame&) const = default;
  };

  struct Check {
    std::int64_t frame = 0;
    std::uint64_t checksum = 0;
    bool operator==(const Check&) const = default;
  };

  int version = kVersion;
  std::optional<float> frameTime;
  std::optional<std::uint32_t> seed;
  std::vector<Frame> frames;
  std::vector<Check> checks;  // by rising frame

  bool operator==(const InputRecording&) const = default;

  // Whether the positions are in reference units (else in the pixels of the recording's screen).
  bool inReferenceUnits() const { return version >= kVersion; }

  // Null, with `error` set to "<fileName>:<line>: what is wrong", for a text that is not a
  // recording this game can play.
  static std::optional<InputRecording> parse(std::string_view text, const std::string& fileName, std::string& error);
  // Only a regular file of at most kMaxBytes is read.
  static std::optional<InputRecording> read(const std::filesystem::path& file, std::string& error);

  // The whole recording as its file's text, in its own version.
  std::string text() const;

  static std::string headerText(float frameTime, std::uint32_t seed);
  // One frame's line, ending in a newline.
  static std::string frameLine(const Frame& frame);
  static std::string checkLine(const Check& check);
  static constexpr std::string_view kEndLine = "end\n";

  // A point in screen pixels of a `width` x `height` screen in reference units, and back.
  static Vector2 toReference(Vector2 screen, int width, int height);
  static Vector2 fromReference(Vector2 reference, int width, int height);

  // Number of the last recorded frame; 0 when there are none.
  std::int64_t lastFrame() const { return frames.empty() ? 0 : frames.back().number; }
};

}  // namespace bw
