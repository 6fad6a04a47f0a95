/*
 * Turns a request for new music into two volume ramps that run side by side as routines. CrossFade
 * only launches Fade, which puts the clip on the idle source, replaces the ramps of an earlier
 * fade and flips cur_is_source0. That flag decides which source counts as current, so volume
 * changes follow the latest fade while muting reaches both.
 */
#include "audio/DoubleAudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// NaN passes through std::clamp unchanged and never equals a ramp's end, so it becomes 0 here to
// let the ramp finish.
float clampVolume(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

}  // namespace

void DoubleAudioSource::onCreate() { InitAudioSources(); }

void DoubleAudioSource::onFrame() {
  if (_source0 == nullptr || _source1 == nullptr) InitAudioSources();
}

// Reuses the first two sources found on the object and adds only what is lacking: two when there
// are none, one when there is one.
void DoubleAudioSource::InitAudioSources() {
  std::vector<AudioSource*> sources = object().componentsOf<AudioSource>();
  if (sources.empty()) sources.push_back(&object().addComponent<AudioSource>());
  if (sources.size() == 1) sources.push_back(&object().addComponent<AudioSource>());
  _source0 = sources[0];
  _source1 = sources[1];
}

void DoubleAudioSource::CrossFade(std::shared_ptr<AudioClip> clipToPlay, float maxVolume, float fadingTime,
                                  float delay_before_crossFade, bool loop) {
  startRoutine(Fade(std::move(clipToPlay), maxVolume, fadingTime, delay_before_crossFade, loop));
}

Routine DoubleAudioSource::Fade(std::shared_ptr<AudioClip> playMe, float maxVolume, float fadingTime,
                                float delay_before_crossFade, bool loop) {
  if (delay_before_crossFade > 0) co_await wait(delay_before_crossFade);
  // A source may have gone during the wait, so both are checked again before use.
  if (_source0 == nullptr || _source1 == nullptr) InitAudioSources();

  Ref<AudioSource> current = cur_is_source0 ? _source0 : _source1;
  Ref<AudioSource> next = cur_is_source0 ? _source1 : _source0;
  next->setLoop(loop);
  next->setClip(std::move(playMe));
  next->play();
  next->setVolume(0);

  // Ramps of an interrupted fade would go on writing to these same two sources and fight the new
  // ones.
  stopRoutine(_curSourceFadeRoutine);
  stopRoutine(_newSourceFadeRoutine);
  // Starts from the volume reached so far: a source caught at 0.3 on its way up falls from 0.3
  // without a jump.
  _curSourceFadeRoutine = startRoutine(FadeSource(current, current->volume(), 0, fadingTime));
  _newSourceFadeRoutine = startRoutine(FadeSource(next, next->volume(), maxVolume, fadingTime));
  cur_is_source0 = !cur_is_source0;
}

Routine DoubleAudioSource::FadeSource(Ref<AudioSource> sourceToFade, float startVolume, float endVolume,
                                      float duration) {
  // Sources hold volumes in 0..1 only: an end outside that range would never be reached.
  const float end = clampVolume(endVolume);
  const double t0 = engine().time().time();
  while (AudioSource* source = sourceToFade.get()) {
    const double elapsed = engine().time().time() - t0;
    // Going from 0 to 0.8 over 2 seconds, 0.5 seconds in gives f = 0.25 and volume 0.2.
    const float f = duration > 0 ? float(std::clamp(elapsed / double(duration), 0.0, 1.0)) : 1.f;
    // Written so that f = 1 gives the end volume exactly.
    const float volume = clampVolume(startVolume * (1 - f) + end * f);
    source->setVolume(volume);
    if (volume == end) co_return;
    co_await nextFrame();
  }
}

void DoubleAudioSource::UpdateVolume(float newVolume) {
  // Only the source being heard: the other one may still loop a faded-out clip, which must not
  // come back.
  if (AudioSource* current = CurrentSource()) current->setVolume(newVolume);
}

void DoubleAudioSource::MuteOnOff(bool mute) {
  for (AudioSource* source : {_source0.get(), _source1.get()})
    if (source) source->setMute(mute);
}

bool DoubleAudioSource::isPlaying() const {
  AudioSource* s0 = _source0.get();
  AudioSource* s1 = _source1.get();
  if (!s0 || !s1) return false;
  return s0->isPlaying() || s1->isPlaying();
}

AudioSource* DoubleAudioSource::CurrentSource() const { return cur_is_source0 ? _source0.get() : _source1.get(); }

BW_COMPONENT(DoubleAudioSource) {
  d.base<Behaviour>();
  d.field("cur_is_source0", &DoubleAudioSource::cur_is_source0);
  d.op("UpdateVolume", &DoubleAudioSource::UpdateVolume);
  d.op("MuteOnOff", &DoubleAudioSource::MuteOnOff);
}

}  // namespace bw
