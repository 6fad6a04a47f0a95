#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/input/InputSource.h"

namespace bw {

// Writes the touches of every frame of a run to a recording file (InputRecording describes the
// format) as the run goes, each frame flushed, so that a run that ends early still leaves what it
// played (without the end line, so that a replay knows it was cut).
class InputRecorder {
 public:
  // Opens `file` (its folder is made when missing) and writes the header. `frameTime` is the run's
  // fixed frame time, 0 for a timed run: then every frame line carries its own time. Null, with
  // `error` set, when the file cannot be written.
  static std::unique_ptr<InputRecorder> open(const std::filesystem::path& file, float frameTime, std::uint32_t seed,
                                             std::string& error);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // `input` in pixels of `screen`; it is written in the game's reference units.
  void write(std::int64_t frame, const FrameInput& input, float measuredFrameTime, const Screen& screen);
  // The game state's checksum after `frame`, which was written last.
  void writeCheck(std::int64_t frame, std::uint64_t checksum);
  // Writes the end line, flushes and closes; false, with one warning, when anything could not be
  // written.
  bool close();

  const std::filesystem::path& file() const { return file_; }
  std::int64_t framesWritten() const { return frames_; }

 private:
  InputRecorder() = default;
  // Writes `text` and flushes; false, with one warning naming `frame`, when it cannot.
  bool put(const std::string& text, std::int64_t frame);

  std::filesystem::path file_;
  std::ofstream out_;
  bool timed_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::int64_t frames_ = 0;
};

}  // namespace bw
