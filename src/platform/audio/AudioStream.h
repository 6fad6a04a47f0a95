#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bw {

// A long sound read from its file a piece at a time as it plays: a window of decoded frames that
// slides along with the voice, so a minute of music holds a fraction of a second in memory and
// costs nothing to decode before its first note. Each voice playing the sound has its own.
class AudioStream {
 public:
  // Null when the file cannot be opened or is not the sound `frames` long in `channels` channels
  // that its clip was read as. A failure, here or later while reading, logs a warning naming the
  // file unless `warned` says one was given already (it is shared by every stream of a clip).
  static std::unique_ptr<AudioStream> open(const std::filesystem::path& file, int channels, std::int64_t frames,
                                           std::shared_ptr<bool> warned);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  int channels() const { return channels_; }
  std::int64_t frames() const { return frames_; }

  // Makes frames [from, from + count) (cut at the sound's end) readable through window(); count is
  // at most kWindowFrames. False once the file has failed (a read error, or it ended before its
  // length), which is reported once.
  bool fetch(std::int64_t from, std::int64_t count);
  // The decoded frames from windowStart() on, interleaved.
  const std::int16_t* window() const { return window_.data(); }
  std::int64_t windowStart() const { return start_; }
  // The sound's first frame, which a loop leads back to from the last.
  const std::int16_t* firstFrame() const { return first_.data(); }
  // Frames decoded from the file so far.
  std::int64_t decodedFrames() const { return decoded_; }
  // Bytes of decoded samples held, whatever the sound's length.
  std::size_t heldBytes() const {
    return (window_.capacity() + first_.capacity() + read_.capacity()) * sizeof(std::int16_t);
  }

  // About a third of a second at 44.1 kHz.
  static constexpr std::int64_t kWindowFrames = 16384;
  // Decoded ahead of the frames asked for: a few mixing steps' worth.
  static constexpr std::int64_t kLeadFrames = 4096;

  // Appends `frames` frames of `inChannels` interleaved samples to `out`, mixing more than two
  // channels down to one.
  static void appendFrames(const std::int16_t* in, std::int64_t frames, int inChannels, std::vector<std::int16_t>& out);

 private:
  AudioStream() = default;
  bool fail(const std::string& why);

  void* file_ = nullptr;  // the libsndfile handle
  std::filesystem::path path_;
  std::shared_ptr<bool> warned_;
  int inChannels_ = 1;
  int channels_ = 1;
  std::int64_t frames_ = 0;
  std::int64_t start_ = 0;   // the first frame in the window
  std::int64_t count_ = 0;   // frames in the window
  std::int64_t cursor_ = 0;  // the frame the file reads next
  std::vector<std::int16_t> window_;
  std::vector<std::int16_t> first_;
  std::vector<std::int16_t> read_;  // the file's own channels, before any mixdown
  std::int64_t decoded_ = 0;
  bool failed_ = false;
};

}  // namespace bw
