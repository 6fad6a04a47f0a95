#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/scene/Component.h"

namespace bw {

class AudioClip;

// Plays clips for its scene object: one clip at a time through play(), and any number of
// overlapping one-shots on top. Every field can be changed at any time and reaches what is
// playing at once. Sound is flat (not positioned) and runs on real time, whatever the time scale.
// Deactivating or destroying the object stops everything it plays.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Stops the clip being played (one-shots go on).
  void setClip(std::shared_ptr<AudioClip> clip);
  // 0..1.
  float volume() const { return volume_; }
  void setVolume(float volume);
  // Playback speed and pitch factor; 1 is as recorded, 2 an octave up in half the time. Not below 0.
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  // Silences the source while it keeps playing.
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  // Starts the clip whenever the object becomes active.
  bool playOnCreate() const { return playOnCreate_; }
  void setPlayOnCreate(bool playOnCreate) { playOnCreate_ = playOnCreate; }

  // Plays the clip from the beginning, replacing what play() started before. Without a clip the
  // source falls silent. Does nothing while the object is inactive.
  void play();
  // Plays `clip` once at volume × volumeScale, overlapping whatever else this source plays.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
  // Stops the clip and every one-shot.
  void stop();
  // True while the clip or a one-shot of this source is playing.
  bool isPlaying() const;

 protected:
  void activationChanged(bool active) override;

 private:
  bool canPlay() const;
  // The voice of the open device, acquired on first need; 0 when there is none.
  unsigned voice();
  void releaseVoice();
  void applyGain();
  float gain() const { return mute_ ? 0.f : volume_; }

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool mute_ = false;
  bool loop_ = false;
  bool playOnCreate_ = false;
  bool active_ = false;
  unsigned voice_ = 0;
  std::uint64_t voiceGeneration_ = 0;
};

}  // namespace bw
