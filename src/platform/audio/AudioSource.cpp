/*
 * Gives one scene object a main voice for its clip, plus any number of one-shots that the device
 * keeps under this object's address. The main voice is acquired at the first play and remembered
 * with the device's generation, so a number from an earlier opening is ignored and replaced.
 * Setters store their value first and then pass it to whatever is sounding, so they work with no
 * device open. Only play and playOneShot open one.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/describe/ComponentTypes.h"

namespace bw {

namespace {

// The device, if `voice` was made by its current opening.
AudioDevice* deviceOf(unsigned voice, std::uint64_t generation) {
  // Voice numbers can repeat between openings: voice 3 of generation 1 may belong to another
  // source in generation 2, so the number alone proves nothing.
  AudioDevice* d = AudioDevice::current();
  return voice && d && generation == AudioDevice::generation() ? d : nullptr;
}

}  // namespace

AudioSource::~AudioSource() {
  if (AudioDevice* d = AudioDevice::current()) d->stopOneShots(this);
  releaseVoice();
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again must not interrupt it. A different one silences the main voice and
  // waits for the next play; one-shots sound on.
  if (clip == clip_) return;
  if (AudioDevice* d = deviceOf(voice_, voiceGeneration_)) d->attachClip(voice_, nullptr);
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
  volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
  applyGain();
}

void AudioSource::setPitch(float pitch) {
  // NaN fails the comparison too and becomes 0.
  pitch_ = pitch >= 0 ? pitch : 0.f;
  if (AudioDevice* d = AudioDevice::current()) {
    if (deviceOf(voice_, voiceGeneration_)) d->setVoicePitch(voice_, pitch_);
    d->updateOneShots(this, gain(), pitch_);
  }
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  applyGain();
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (AudioDevice* d = deviceOf(voice_, voiceGeneration_)) d->setVoiceLooping(voice_, loop_);
}

void AudioSource::applyGain() {
  if (AudioDevice* d = AudioDevice::current()) {
    if (deviceOf(voice_, voiceGeneration_)) d->setVoiceGain(voice_, gain());
    d->updateOneShots(this, gain(), pitch_);
  }
}

bool AudioSource::canPlay() const { return active_; }

unsigned AudioSource::voice() {
  // Opened before the check below, which needs a current device.
  AudioDevice& d = AudioDevice::open();
  if (deviceOf(voice_, voiceGeneration_)) return voice_;
  voice_ = d.acquireVoice();
  voiceGeneration_ = AudioDevice::generation();
  // A fresh voice has neutral settings, so values set while there was none are applied now.
  if (voice_) {
    d.setVoiceGain(voice_, gain());
    d.setVoicePitch(voice_, pitch_);
    d.setVoiceLooping(voice_, loop_);
  }
  return voice_;
}

void AudioSource::releaseVoice() {
  if (AudioDevice* d = deviceOf(voice_, voiceGeneration_)) d->releaseVoice(voice_);
  voice_ = 0;
}

void AudioSource::play() {
  if (!canPlay()) return;
  unsigned v = voice();
  if (!v) return;
  AudioDevice& d = *AudioDevice::current();
  // Also stops the voice, so playing again restarts the clip. A null clip gives false, so clip_ is
  // set when its name is read below.
  if (!d.attachClip(v, clip_.get())) return;
  d.playVoice(v);
  AudioDevice::notePlayed(clip_->name());
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!canPlay() || !clip) return;
  // The scale has no upper bound, so 2 doubles the gain passed on.
  AudioDevice::open().startOneShot(this, std::move(clip), std::isnan(volumeScale) ? 0.f : std::max(volumeScale, 0.f),
                                   gain(), pitch_);
}

void AudioSource::stop() {
  AudioDevice* d = AudioDevice::current();
  if (!d) return;
  // The voice is kept for the next play; only deactivation or destruction gives it back.
  if (deviceOf(voice_, voiceGeneration_)) d->stopVoice(voice_);
  d->stopOneShots(this);
}

bool AudioSource::isPlaying() const {
  AudioDevice* d = AudioDevice::current();
  if (!d || !active_) return false;
  if (deviceOf(voice_, voiceGeneration_) && d->voicePlaying(voice_)) return true;
  return d->oneShotsPlaying(this);
}

void AudioSource::activationChanged(bool active) {
  // Set before play, which does nothing while the source is inactive.
  active_ = active;
  if (active) {
    if (playOnCreate_ && clip_) play();
  } else {
    stop();
    releaseVoice();
  }
}

// {"type": "AudioSource", "clip": {"clip": "Audio/Music/menu"}, "loop": true, "playOnCreate": true}
BW_COMPONENT(AudioSource) {
  d.property("clip", &AudioSource::clip, &AudioSource::setClip);
  d.property("volume", &AudioSource::volume, &AudioSource::setVolume).range(0, 1);
  // The setter itself only enforces the lower end.
  d.property("pitch", &AudioSource::pitch, &AudioSource::setPitch).range(0, 100);
  d.property("mute", &AudioSource::mute, &AudioSource::setMute);
  d.property("loop", &AudioSource::loop, &AudioSource::setLoop);
  d.property("playOnCreate", &AudioSource::playOnCreate, &AudioSource::setPlayOnCreate);
}

}  // namespace bw
