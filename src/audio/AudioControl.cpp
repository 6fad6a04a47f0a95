/*
 * Turns sound events into playback. An event passes the music or sound switch, gets its volume,
 * and then plays on one of two fixed child sources, on a temporary source if it has a pitch of its
 * own, or through the DoubleAudioSource if it asks for a fade. Clips named by file are loaded once
 * and kept by path. Setup must have found both child sources before events have any effect.
 */
#include "audio/AudioControl.h"

#include <utility>

#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

constexpr const char* kMusicChild = "Music";
constexpr const char* kSoundChild = "Sound";

const char* kindName(SoundEvent::SoundType type) { return type == SoundEvent::SoundType::Music ? "Music" : "SFX"; }

AudioSource* sourceOfChild(SceneObject& root, const char* name) {
  SceneObject* child = root.findChild(name);
  AudioSource* source = child ? child->component<AudioSource>() : nullptr;
  if (!source)
    Log::warning(std::string("The audio controller \"") + root.name() + "\" has no child \"" + name +
                 "\" with an audio source; sound events are dropped");
  return source;
}

}  // namespace

// Gives the tagged controller already in the scene, or makes one from the template. The result is
// null if the template cannot be loaded or instantiated, or if the object lacks the component, so
// callers must check it.
AudioControl* AudioControl::FindOrCreate() {
  Engine& engine = Engine::current();
  SceneObject* found = engine.findWithTag(kTag);
  if (!found) {
    ObjectTemplate tmpl = engine.resources().loadTemplate(kTemplate);
    if (!tmpl) return nullptr;
    found = engine.instantiate(tmpl);
    if (!found) return nullptr;
  }
  AudioControl* control = found->component<AudioControl>();
  if (!control) Log::warning("The audio controller \"" + found->name() + "\" has no AudioControl");
  return control;
}

void AudioControl::onCreate() {
  // The controller outlives a scene change, so later calls to FindOrCreate can find it by its tag
  // instead of making a second one.
  engine().keepAcrossScenes(&object());
  Setup();
}

// The event list holds this object as a listener, so it must be taken off before the object is
// gone.
void AudioControl::onDestroy() { Events::instance().RemoveListener<&AudioControl::OnSoundEvent>(this); }

void AudioControl::Setup() {
  _music = sourceOfChild(object(), kMusicChild);
  _sound = sourceOfChild(object(), kSoundChild);
  // Running Setup again empties the clip cache, so each library clip is loaded afresh at its next
  // use.
  _loadedAudio.clear();
  _doubleAudioSource = object().findInSubtree<DoubleAudioSource>(true);
  Events::instance().AddListener<&AudioControl::OnSoundEvent>(this);
}

// The path depends on the kind as well as the name: a music event named Theme looks for
// Audio/Music/Theme, a sound of the same name for Audio/SFX/Theme.
std::shared_ptr<AudioClip> AudioControl::LibraryClip(const SoundEvent& e) {
  std::string path = std::string("Audio/") + kindName(e.Type) + "/" + e.SoundFileName;
  auto it = _loadedAudio.find(path);
  // A null result is stored too, so a clip that failed to load is not tried again until Setup
  // clears the cache.
  if (it == _loadedAudio.end()) {
    std::shared_ptr<AudioClip> clip = engine().resources().loadClip(path);
    it = _loadedAudio.emplace(std::move(path), std::move(clip)).first;
  }
  return it->second;
}

// Only looks in the cache and never loads: null means either not asked for yet or failed to load.
std::shared_ptr<AudioClip> AudioControl::cachedClip(const std::string& path) const {
  auto it = _loadedAudio.find(path);
  return it == _loadedAudio.end() ? nullptr : it->second;
}

void AudioControl::OnSoundEvent(const SoundEvent& e) {
  // Cleared even if the event is then dropped. Otherwise the block at the end would schedule an
  // earlier event's temporary source for destruction again.
  audioPlayer = nullptr;
  AudioSource* music = _music.get();
  AudioSource* sound = _sound.get();
  // Both sources are required, whichever kind the event is.
  if (!music || !sound) return;
  const bool isMusic = e.Type == SoundEvent::SoundType::Music;
  if (isMusic ? !GameConfig::MusicOn : !GameConfig::SoundOn) return;

  const float v = e.SoundVolume * GameConfig::GlobalVolume;
  AudioSource* source = isMusic ? music : sound;
  source->setVolume(v);
  const bool pitched = e.SoundPitch != 1;
  if (pitched) {
    // Its own source, so the pitch reaches no other sound.
    SceneObject& temp = engine().createObject("Audio Player");
    source = &temp.addComponent<AudioSource>();
    source->setPitch(e.SoundPitch);
    audioPlayer = &temp;
  }
  // With a fade this is still the source chosen here, though the fader does the playing.
  player = source;

  std::shared_ptr<AudioClip> played;
  if (!e.SoundFileName.empty()) {
    std::shared_ptr<AudioClip> clip = LibraryClip(e);
    // A library sound keeps its volume on its own source, as it would on the fixed one.
    if (pitched) source->setVolume(v);
    // The fader plays the clip itself, so played stays null and a temporary source made for the
    // event is not kept waiting.
    if (e.FadeClip) {
      Fade(clip, isMusic, v);
    } else if (isMusic) {
      source->setClip(clip);
      source->play();
      played = clip;
    } else if (clip) {
      // A one-shot leaves the source's own clip alone, whereas music above replaces it.
      source->playOneShot(clip, 1);
      played = clip;
    }
  } else if (e.SoundClip) {
    if (e.FadeClip) {
      Fade(e.SoundClip, isMusic, v);
    } else {
      source->playOneShot(e.SoundClip, v);
      played = e.SoundClip;
    }
  }

  if (SceneObject* temp = audioPlayer.get()) {
    // The source goes once its sound has played out, which takes longer at a lower pitch; with
    // nothing played on it, it goes at the end of this frame.
    float seconds = 0;
    // A clip of 2 seconds at pitch 0.5 keeps its source for 4. A pitch of zero or below falls back
    // to the plain length, which also avoids dividing by zero.
    if (played) seconds = e.SoundPitch > 0 ? played->length() / e.SoundPitch : played->length();
    engine().destroy(temp, seconds);
  }
}

// Sets the volume as given, without GlobalVolume; the next event that is let through sets its
// fixed source's volume anew.
void AudioControl::UpdateVolume(float newVolume) {
  if (AudioSource* music = _music.get()) music->setVolume(newVolume);
  if (AudioSource* sound = _sound.get()) sound->setVolume(newVolume);
  if (DoubleAudioSource* fader = _doubleAudioSource.get()) fader->UpdateVolume(newVolume);
}

void AudioControl::MuteMusicOnOff(bool mute) {
  if (DoubleAudioSource* fader = _doubleAudioSource.get()) fader->MuteOnOff(mute);
}

// Prefers the temporary source of the latest event while it lives, even if that event was a sound
// effect.
AudioSource* AudioControl::WhichMusicPlayer() const {
  if (SceneObject* temp = audioPlayer.get())
    if (AudioSource* source = temp->component<AudioSource>()) return source;
  return _music.get();
}

// After a fade the music is heard from the fader, so its source comes first, but only while it is
// playing. May be null if the music child was not found.
AudioSource* AudioControl::CurrentMusicSource() const {
  if (DoubleAudioSource* fader = _doubleAudioSource.get())
    if (AudioSource* current = fader->CurrentSource(); current && current->isPlaying()) return current;
  return _music.get();
}

void AudioControl::Fade(std::shared_ptr<AudioClip> newClip, bool loop, float volume) {
  DoubleAudioSource* fader = _doubleAudioSource.get();
  if (!fader) {
    // Warns once per controller, since each fading event would otherwise repeat it.
    if (!_fadeWarned)
      Log::warning("The audio controller \"" + object().name() + "\" has no DoubleAudioSource; music cannot fade");
    _fadeWarned = true;
    return;
  }
  fader->CrossFade(std::move(newClip), volume, kFadeTime, 0, loop);
}

DoubleAudioSource* AudioControl::doubleAudioSource() const { return _doubleAudioSource.get(); }

BW_COMPONENT(AudioControl) {
  d.base<Behaviour>();
  d.field("audioPlayer", &AudioControl::audioPlayer);
  d.field("player", &AudioControl::player);
  d.op("UpdateVolume", &AudioControl::UpdateVolume);
  d.op("MuteMusicOnOff", &AudioControl::MuteMusicOnOff);
  d.op("Setup", &AudioControl::Setup);
}

}  // namespace bw
