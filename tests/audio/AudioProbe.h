#pragma once

// Clips made in memory and a way to hear what the loopback device mixed: the level of one
// frequency in the rendered output, window by window.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "support/Harness.h"

namespace bw::test {

constexpr int kClipRate = 44100;

inline std::vector<std::int16_t> sineSamples(double seconds, double hz, double amplitude = 0.4) {
  auto frames = std::size_t(std::lround(seconds * kClipRate));
  std::vector<std::int16_t> out(frames);
  for (std::size_t f = 0; f < frames; ++f)
    out[f] = std::int16_t(std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * hz * double(f) / kClipRate)));
  return out;
}

inline std::shared_ptr<AudioClip> sineClip(double seconds, double hz, std::string name) {
  return AudioClip::fromSamples(sineSamples(seconds, hz), 1, kClipRate, std::move(name));
}

// Amplitude of `hz` in a block of mono samples (Goertzel's single-bin transform), in the units
// of the samples.
inline double toneLevel(const std::vector<float>& samples, double hz, int rate) {
  if (samples.empty()) return 0;
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float x : samples) {
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

// Steps `frames` frames and returns the left channel of everything the device mixed meanwhile.
inline std::vector<float> renderFrames(Harness& h, int frames) {
  std::vector<float> left;
  AudioDevice* device = AudioDevice::current();
  for (int i = 0; i < frames; ++i) {
    h.step();
    const std::vector<float>& block = device->lastBlock();
    for (std::size_t s = 0; s < block.size(); s += 2) left.push_back(block[s]);
  }
  return left;
}

inline double rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float x : samples) sum += double(x) * x;
  return std::sqrt(sum / double(samples.size()));
}

}  // namespace bw::test
