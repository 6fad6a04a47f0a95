/*
 * Fills a sound record in one go: the name and the clip handle arrive by value and are moved into
 * const members, which cannot be assigned later.
 */
#include "core/SoundEvent.h"

#include <utility>

namespace bw {

SoundEvent::SoundEvent(std::string name, SoundType type, std::shared_ptr<AudioClip> clip, float volume, float pitch,
                       bool fade)
    : SoundFileName(std::move(name)),
      Type(type),
      SoundClip(std::move(clip)),
      SoundVolume(volume),
      SoundPitch(pitch),
      FadeClip(fade) {}

SoundEvent SoundEvent::WithClip(std::shared_ptr<AudioClip> clip, SoundType type, bool fade) {
  return SoundEvent(std::string(), type, std::move(clip), 1.f, 1.f, fade);
}

}  // namespace bw
