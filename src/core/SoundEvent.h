#pragma once

#include <memory>
#include <string>

#include "core/GameEvent.h"

namespace bw {

class AudioClip;

// Play a sound effect or music, named from the clip library or given as a clip.
class SoundEvent : public GameEvent {
 public:
  enum class SoundType { SFX = 0, Music = 1 };

  SoundEvent(std::string name, SoundType type, std::shared_ptr<AudioClip> clip, float volume, float pitch, bool fade);

  // A record for a clip at full volume and normal pitch, with no library name.
  static SoundEvent WithClip(std::shared_ptr<AudioClip> clip, SoundType type, bool fade);

  // Name in the clip library of its kind; empty when SoundClip is given.
  const std::string SoundFileName;
  const SoundType Type;
  // The resources' handle to the clip; the record only passes it on.
  const std::shared_ptr<AudioClip> SoundClip;
  // 0..1, scaled by the master volume when played.
  const float SoundVolume;
  // 1 is normal speed.
  const float SoundPitch;
  // Cross-fade into the clip instead of starting it at once.
  const bool FadeClip;
};

}  // namespace bw
