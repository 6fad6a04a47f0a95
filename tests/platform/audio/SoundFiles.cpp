/*
 * Writes and reads whole sound files through libsndfile: 16-bit mono samples go out as Ogg Vorbis,
 * and a file it can open comes back as interleaved floats.
 */
#include "support/SoundFiles.h"

#include <sndfile.h>

namespace bw::test {

// False when the file cannot be opened or takes fewer frames than given.
bool writeOggClip(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate) {
  std::filesystem::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const bool written = sf_writef_short(f, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
  sf_close(f);
  return written;
}

// A file that cannot be opened gives a default SoundSamples.
SoundSamples readSoundFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return {};
  SoundSamples out;
  out.rate = info.samplerate;
  out.channels = info.channels;
  out.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
  sf_readf_float(f, out.samples.data(), info.frames);
  sf_close(f);
  return out;
}

}  // namespace bw::test
