/*
 * Adds the playing voices together into interleaved stereo floats, without limiting the sum. A
 * caller gets a voice number, gives it samples and starts it; calls with an unknown number do
 * nothing. mix() cuts the request into steps, mixVoice() works out a voice's gain glide and speed
 * for one step, and mixFrames() resamples and adds. Position and fraction stay in the voice
 * between calls, so a sound goes on where the last mix ended.
 */
#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioStream.h"

namespace bw {

namespace {

// A mono sound on two channels, -4.5 dB in each: the level OpenAL Soft gave a centred voice, so a
// mix is as loud as it was when OpenAL made it.
constexpr float kCentreGain = 0.59566214f;
// The fastest a voice may run through its samples, in sample frames per output frame.
constexpr float kMaxStep = 255;

}  // namespace

unsigned SoftwareMixer::newVoice() {
  // Voices are not taken out again, so a number (the index plus one) keeps its meaning and 0 is
  // free to mean none.
  if (voices_.size() >= kMaxVoices) return 0;
  voices_.emplace_back();
  return unsigned(voices_.size());
}

SoftwareMixer::Voice* SoftwareMixer::find(unsigned voice) {
  return voice >= 1 && voice <= voices_.size() ? &voices_[voice - 1] : nullptr;
}

const SoftwareMixer::Voice* SoftwareMixer::find(unsigned voice) const {
  return voice >= 1 && voice <= voices_.size() ? &voices_[voice - 1] : nullptr;
}

void SoftwareMixer::setSamples(unsigned voice, Samples samples) {
  Voice* v = find(voice);
  if (!v) return;
  v->playing = false;
  const bool usable = (samples.data || samples.stream) && (samples.channels == 1 || samples.channels == 2) &&
                      samples.rate > 0 && (!samples.stream || samples.stream->channels() == samples.channels);
  // Counted before `samples` is moved from below. Unusable samples count as 0 frames, which keeps
  // play() from starting the voice.
  v->frames = !usable          ? 0
              : samples.stream ? samples.stream->frames()
                               : std::int64_t(samples.data->size()) / samples.channels;
  v->samples = usable ? std::move(samples) : Samples{};
}

void SoftwareMixer::play(unsigned voice) {
  Voice* v = find(voice);
  if (!v) return;
  v->position = 0;
  v->fraction = 0;
  // A voice without frames must not start: mixFrames() would read missing data and take a
  // remainder by zero at the loop.
  v->playing = v->frames > 0;
  v->fresh = true;
}

void SoftwareMixer::stop(unsigned voice) {
  if (Voice* v = find(voice)) v->playing = false;
}

void SoftwareMixer::setGain(unsigned voice, float gain) {
  if (Voice* v = find(voice)) v->gain = std::max(gain, 0.f);
}

void SoftwareMixer::setPitch(unsigned voice, float pitch) {
  if (Voice* v = find(voice)) v->pitch = std::max(pitch, 0.f);
}

void SoftwareMixer::setLooping(unsigned voice, bool loop) {
  if (Voice* v = find(voice)) v->loop = loop;
}

bool SoftwareMixer::isPlaying(unsigned voice) const {
  const Voice* v = find(voice);
  return v && v->playing;
}

void SoftwareMixer::setListenerGain(float gain) { listenerGain_ = std::max(gain, 0.f); }

void SoftwareMixer::mix(float* out, std::int64_t frames) {
  if (frames <= 0) return;
  std::fill(out, out + frames * 2, 0.f);
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t n = std::min(frames - done, kStepFrames);
    for (Voice& v : voices_)
      if (v.playing) mixVoice(v, out + done * 2, n);
    done += n;
  }
}

void SoftwareMixer::mixVoice(Voice& v, float* out, std::int64_t frames) const {
  const float pan = v.samples.channels == 1 ? kCentreGain : 1.f;
  const float target = v.gain * listenerGain_ * pan;
  const float gain = v.fresh ? target : v.mixedGain;
  v.fresh = false;
  v.mixedGain = target;
  // Steps through the samples in fixed point, as OpenAL Soft did, so that pitch and rate land on
  // the same sample frames.
  const float speed = v.pitch * float(v.samples.rate) / float(rate_);
  // Fixed point with 12 fraction bits: a 22050 Hz sound on a 44100 Hz output at pitch 1 has speed
  // 0.5 and step 2048. The minimum of 1 keeps the step usable as a divisor below, so even pitch 0
  // creeps forward.
  const auto step = speed > kMaxStep
                        ? std::uint32_t(kMaxStep) << kFractionBits
                        : std::max<std::uint32_t>(static_cast<std::uint32_t>(std::lrint(speed * kFractionOne)), 1);
  // The glide runs over the whole step, however many pieces a stream mixes it in.
  float glided = gain;
  const float glide = (target - gain) / float(frames);
  for (std::int64_t done = 0; done < frames && v.playing;) {
    std::int64_t n = frames - done;
    const std::int16_t* data = nullptr;
    const std::int16_t* first = nullptr;
    std::int64_t base = 0;
    if (AudioStream* stream = v.samples.stream.get()) {
      // No further than the stream's window reaches, the frame after the last one included.
      const std::int64_t reach = (AudioStream::kWindowFrames - 2) << kFractionBits;
      // At ten times the speed from fraction 0, 16382 / 10 allows 1638 output frames, which need
      // 16380 + 2 = 16382 source frames and so fit the window of 16384. The outer loop mixes what
      // remains of the step.
      n = std::clamp<std::int64_t>((reach - std::int64_t(v.fraction)) / step, 1, n);
      const std::int64_t needed = ((std::int64_t(v.fraction) + n * step) >> kFractionBits) + 2;
      if (!stream->fetch(v.position, needed)) {
        v.playing = false;
        return;
      }
      data = stream->window();
      base = stream->windowStart();
      first = stream->firstFrame();
    } else {
      data = v.samples.data->data();
      first = data;
    }
    // May mix fewer than n frames when a loop wraps, so the count returned drives the loop.
    done += v.samples.channels == 1 ? mixFrames<1>(v, out + done * 2, n, glided, glide, step, data, base, first)
                                    : mixFrames<2>(v, out + done * 2, n, glided, glide, step, data, base, first);
  }
}

template <int Channels>
std::int64_t SoftwareMixer::mixFrames(Voice& v, float* out, std::int64_t frames, float& gain, float glide,
                                      std::uint32_t step, const std::int16_t* data, std::int64_t base,
                                      const std::int16_t* first) {
  constexpr float kSampleScale = 1.f / 32768;
  constexpr float kFractionScale = 1.f / kFractionOne;
  for (std::int64_t i = 0; i < frames; ++i) {
    const float mu = float(v.fraction) * kFractionScale;
    const std::int16_t* at = data + (v.position - base) * Channels;
    // The last frame blends towards the first one when looping, otherwise towards silence. The
    // first frame comes separately because a stream's window may have moved past it.
    const std::int16_t* next = v.position + 1 < v.frames ? at + Channels : (v.loop ? first : nullptr);
    for (int c = 0; c < Channels; ++c) {
      const float a = float(at[c]) * kSampleScale;
      const float b = next ? float(next[c]) * kSampleScale : 0.f;
      const float value = (a + mu * (b - a)) * gain;
      if constexpr (Channels == 1) {
        out[i * 2] += value;
        out[i * 2 + 1] += value;
      } else {
        out[i * 2 + c] += value;
      }
    }
    gain += glide;
    v.fraction += step;
    // With fraction 3000 and step 2048 the sum is 5048, so the position moves on by one frame and
    // 952 remains.
    v.position += v.fraction >> kFractionBits;
    v.fraction &= kFractionOne - 1;
    if (v.position >= v.frames) {
      if (!v.loop) {
        v.playing = false;
        return i + 1;
      }
      // The remainder keeps the overshoot: position 103 in a sound of 100 frames becomes 3.
      // Returning here lets mixVoice() fetch the start of a stream before anything is read from
      // it.
      v.position %= v.frames;
      return i + 1;
    }
  }
  return frames;
}

}  // namespace bw
