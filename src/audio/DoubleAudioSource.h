#pragma once

#include <memory>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class AudioClip;
class AudioSource;

// Plays music on two audio sources of its own object and switches between them by cross-fading:
// the new clip starts silent on the idle source and rises to its volume while the one that was
// playing falls to silence over the same time. The faded-out source keeps playing at volume 0
// until a later cross-fade gives it a new clip. Ramps run on the scaled game clock, so they stand
// still in slow motion.
class DoubleAudioSource : public Behaviour {
 public:
  // True while the first source is the one being heard.
  bool cur_is_source0 = true;

  // Starts the Fade routine on this behaviour.
  void CrossFade(std::shared_ptr<AudioClip> clipToPlay, float maxVolume, float fadingTime, float delay_before_crossFade,
                 bool loop);
  // The cross-fade itself. With no delay everything up to the ramps' first volume step happens
  // in the call that starts it. Volumes are 0..1; a fading time of 0 or less switches at once.
  Routine Fade(std::shared_ptr<AudioClip> playMe, float maxVolume, float fadingTime, float delay_before_crossFade,
               bool loop);
  // A linear volume ramp on the game clock; ends on the step that reaches endVolume.
  Routine FadeSource(Ref<AudioSource> sourceToFade, float startVolume, float endVolume, float duration);

  // The source being heard takes the new volume (a running ramp overwrites it on its next step);
  // a source faded out stays silent.
  void UpdateVolume(float newVolume);
  // Mutes or unmutes both sources; the ramps go on underneath.
  void MuteOnOff(bool mute);

  // False while either source is missing.
  bool isPlaying() const;
  // The source being heard (the one the last cross-fade raised), or null while it is missing.
  AudioSource* CurrentSource() const;
  AudioSource* source0() const { return _source0.get(); }
  AudioSource* source1() const { return _source1.get(); }


 protected:
  void onCreate() override;
  void onFrame() override;

 private:
  void InitAudioSources();

  Ref<AudioSource> _source0;
  Ref<AudioSource> _source1;
  RoutineId _curSourceFadeRoutine;
  RoutineId _newSourceFadeRoutine;
};

}  // namespace bw
