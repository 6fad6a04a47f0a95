#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bw::test {

// Sound files for the game's audio tests, read and written among the engine tests so that the game
// tests need no sound library of their own.

// Writes mono 16-bit samples at `rate` as an Ogg Vorbis file, making its folder; false when it
// cannot be written.
bool writeOggClip(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate);

// All samples of a sound file, interleaved, as -1..1; empty when it cannot be read.
struct SoundSamples {
  std::vector<float> samples;
  int rate = 0;
  int channels = 0;
};
SoundSamples readSoundFile(const std::filesystem::path& file);

}  // namespace bw::test
