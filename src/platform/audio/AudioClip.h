#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bw {

// A decoded sound: 16-bit mono or stereo samples, which the silent device mixes from, and, on a
// sound card, the OpenAL buffer that holds them. The buffer is made on first use, so clips can be
// loaded before the device is opened; a clip read from a file gives its samples up once they are
// in the buffer and reads the file again if a later device needs them.
class AudioStream;

class AudioClip {
 public:
  // An empty clip: no samples, length 0; playing it makes no sound.
  AudioClip() = default;
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Null (with one warning naming the file) when the file cannot be opened or holds no playable
  // sound. Reads only the header; the samples are decoded when the clip first plays (as it plays,
  // for a streamed clip on the silent device). OGG Vorbis,
  // WAV and the other formats libsndfile knows; more than two channels are mixed down to mono.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& ogg);
  // Interleaved samples made in memory. Null (with a warning) for a channel count other than 1 or
  // 2, a rate of 0 or less, or a sample count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> fromSamples(std::vector<std::int16_t> samples, int channels, int rate,
                                                std::string name = "samples");

  // Length in seconds.
  float length() const { return length_; }
  // The file name without its extension ("pop-1"), or the name given to fromSamples.
  const std::string& name() const { return name_; }
  // Empty for a clip made in memory.
  const std::filesystem::path& path() const { return path_; }
  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  std::int64_t frames() const { return frames_; }
  // A clip read from a file and longer than kStreamAboveSeconds (music) is played from its file a
  // piece at a time by the silent device's mixer, instead of being decoded whole.
  bool streamed() const { return !path_.empty() && length_ > kStreamAboveSeconds; }
  static constexpr float kStreamAboveSeconds = 5;
  // A fresh reader of a streamed clip's file for one voice; null when the file can no longer be
  // read as the sound it was. The first failure of any of the clip's streams warns; later ones
  // are silent.
  std::shared_ptr<AudioStream> openStream();

  // The interleaved samples, read again from the file if they were given up; null when the clip
  // has none.
  std::shared_ptr<const std::vector<std::int16_t>> samples();
  // The OpenAL buffer for the open sound card output, made on first call; 0 when no such device
  // is open or the clip has no samples.
  unsigned buffer();

 private:
  bool readHeader();
  bool decode(bool warn);

  float length_ = 0;
  std::string name_;
  std::filesystem::path path_;
  int channels_ = 1;
  int rate_ = 44100;
  std::int64_t frames_ = 0;
  // Shared with the voices playing them, so a clip let go of while it sounds plays on to its end.
  std::shared_ptr<const std::vector<std::int16_t>> samples_;
  bool rereadFailed_ = false;
  std::shared_ptr<bool> streamWarned_ =
      std::make_shared<bool>(false);  // the file could not be read again once its samples were given up
  unsigned buffer_ = 0;
  std::uint64_t bufferGeneration_ = 0;  // the device opening the buffer belongs to
};

}  // namespace bw
