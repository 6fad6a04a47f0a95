#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class AudioClip;
class AudioSource;
class DoubleAudioSource;
class SoundEvent;

// The game's one sound player, on a root object tagged "AudioControl" that lives for the whole
// run. Everything else asks for sound by raising a SoundEvent: effects play on the child
// "Sound", music on the child "Music", and anything asked to fade goes to the cross-fading player
// below the root. Clips named in events are loaded from the clip library on first use and kept.
class AudioControl : public Behaviour {
 public:
  static constexpr const char* kTag = "AudioControl";
  static constexpr const char* kTemplate = "AudioController";
  // Seconds of every cross-fade asked for here.
  static constexpr float kFadeTime = 1.f;

  // The temporary object made for the latest event with a pitch other than 1, while it lasts.
  Ref<SceneObject> audioPlayer;
  // The source the latest event played on.
  Ref<AudioSource> player;

  // The controller of the run: the object tagged "AudioControl", or a new one from the template
  // "AudioController". Null (with a warning) when neither gives one.
  static AudioControl* FindOrCreate();

  void OnSoundEvent(const SoundEvent& e);
  // Sets the volume of every fixed source and of the music being heard.
  void UpdateVolume(float newVolume);
  // Mutes the cross-fading player only; effects and the "Music" source play on.
  void MuteMusicOnOff(bool mute);
  // The pitched event's source while it plays, otherwise the "Music" source.
  AudioSource* WhichMusicPlayer() const;
  // The music that is really heard: the cross-fading player's current source while it plays a
  // clip, otherwise the "Music" source. This is the one to duck while the game is paused.
  AudioSource* CurrentMusicSource() const;
  // Cross-fades to `newClip` over one second; the sound and music switches are not consulted.
  void Fade(std::shared_ptr<AudioClip> newClip, bool loop, float volume);
  // Finds the two fixed sources and the cross-fading player and starts listening for sounds.
  void Setup();

  // The clip cached for a library path ("Audio/SFX/pop-1"); null for one not asked for yet or
  // not found.
  std::shared_ptr<AudioClip> cachedClip(const std::string& path) const;
  std::size_t cachedClipCount() const { return _loadedAudio.size(); }
  DoubleAudioSource* doubleAudioSource() const;


 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  // The clip of a library name, loaded once. Keyed by the whole path, so an effect and a music
  // clip of the same name are separate entries; a name without a resource is kept as an empty
  // entry and plays nothing.
  std::shared_ptr<AudioClip> LibraryClip(const SoundEvent& e);

  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _loadedAudio;
  Ref<AudioSource> _sound;
  Ref<AudioSource> _music;
  Ref<DoubleAudioSource> _doubleAudioSource;
  bool _fadeWarned = false;
};

}  // namespace bw
