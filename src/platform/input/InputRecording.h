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
//   bubblewake-input 1            the format and its version
//   dt 0.016666668                the run's fixed frame time in seconds; 0 when frames were timed
//   seed 42                       the seed of the run's random numbers
//   1 0                           frame 1: no finger down
//   2 1 540 960                   frame 2: one finger at (540, 960), pixels from the bottom-left
//   3 2 540 955.5 100 200 back    two fingers, and back was pressed
//   4 1 541 950 dt=0.0171         a frame that took 0.0171 s (a timed run)
//
// Frames count from 1 and rise; a frame left out keeps the fingers of the one before it (but not
// its back press). Blank lines and lines starting with '#' are skipped; dt and seed may be left
// out. Positions are written with as many digits as it takes to read back the same float.
class InputRecording {
 public:
  static constexpr int kVersion = 1;
  static constexpr std::string_view kMagic = "bubblewake-input";
  // More fingers than any screen reports: a count above this is a damaged file.
  static constexpr int kMaxTouches = 20;

  struct Frame {
    std::int64_t number = 0;
    FrameInput input;
    float frameTime = 0;  // 0: not given
    bool operator==(const Frame&) const = default;
  };

  std::optional<float> frameTime;
  std::optional<std::uint32_t> seed;
  std::vector<Frame> frames;

  // Null, with `error` set to "<fileName>:<line>: what is wrong", for a text that is not a
  // recording this game can play.
  static std::optional<InputRecording> parse(std::string_view text, const std::string& fileName, std::string& error);
  static std::optional<InputRecording> read(const std::filesystem::path& file, std::string& error);

  static std::string headerText(float frameTime, std::uint32_t seed);
  // One frame's line, ending in a newline.
  static std::string frameLine(const Frame& frame);

  // Number of the last recorded frame; 0 when there are none.
  std::int64_t lastFrame() const { return frames.empty() ? 0 : frames.back().number; }
};

}  // namespace bw
