#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace bw {

class AudioStream;

// The mix of a run nobody hears (headless, tests, a window without a sound card), made by the game
// itself so that such a run never starts OpenAL and the sound servers it probes. It mixes as
// OpenAL Soft mixed the loopback device before: flat voices, a mono sound in the middle of the two
// channels at -4.5 dB each, a stereo one straight to its channels, linear interpolation for pitch
// and sample rate, and a gain change that glides over the next mixing step instead of clicking.
class SoftwareMixer {
 public:
  // Interleaved 16-bit samples of one or two channels, all in memory or read from a stream as
  // they are mixed (a stream belongs to one voice).
  struct Samples {
    std::shared_ptr<const std::vector<std::int16_t>> data;
    int channels = 1;
    int rate = 44100;
    std::shared_ptr<AudioStream> stream;
  };

  explicit SoftwareMixer(int rate) : rate_(rate) {}

  // A silent voice with gain 1, pitch 1 and no loop; 0 once kMaxVoices are made.
  unsigned newVoice();
  // Stops the voice and gives it these samples to play from their start; empty samples play nothing.
  void setSamples(unsigned voice, Samples samples);
  // From the start of the samples.
  void play(unsigned voice);
  void stop(unsigned voice);
  void setGain(unsigned voice, float gain);
  void setPitch(unsigned voice, float pitch);
  void setLooping(unsigned voice, bool loop);
  bool isPlaying(unsigned voice) const;
  // Scales every voice; glides like a voice's own gain.
  void setListenerGain(float gain);

  // Mixes the next `frames` sample frames into `out` (interleaved left/right, overwritten).
  void mix(float* out, std::int64_t frames);

  static constexpr unsigned kMaxVoices = 256;
  // Sample frames of one mixing step; a gain change glides over the step after it.
  static constexpr std::int64_t kStepFrames = 2048;

 private:
  struct Voice {
    Samples samples;
    std::int64_t frames = 0;
    std::int64_t position = 0;   // the sample frame being played
    std::uint32_t fraction = 0;  // and how far past it, in 1/kFractionOne of a frame
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool playing = false;
    bool fresh = true;    // starts at its gain, without a glide
    float mixedGain = 1;  // the gain the last step ended on
  };
  static constexpr int kFractionBits = 12;
  static constexpr std::uint32_t kFractionOne = 1u << kFractionBits;

  Voice* find(unsigned voice);
  const Voice* find(unsigned voice) const;
  void mixVoice(Voice& v, float* out, std::int64_t frames) const;
  // The frames from `base` on are at `data`; `first` is the first frame, a loop's way back. Mixes
  // up to `frames` frames, stopping after the one where a loop went back to its start; returns how
  // many it mixed.
  template <int Channels>
  static std::int64_t mixFrames(Voice& v, float* out, std::int64_t frames, float& gain, float glide, std::uint32_t step,
                                const std::int16_t* data, std::int64_t base, const std::int16_t* first);

  int rate_;
  float listenerGain_ = 1;
  std::vector<Voice> voices_;
};

}  // namespace bw
