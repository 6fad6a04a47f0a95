#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/loop/EngineSystem.h"

namespace bw {

class Application;

// Keeps the audio device in step with the frame loop: at the end of each frame a loopback device
// mixes exactly the frame's unscaled time (the time scale never slows sound), and the voices of
// finished one-shots are given back. While the game is in the background its sound is held.
class AudioSystem : public EngineSystem {
 public:
  // Opens the device in this mode unless one is open already.
  explicit AudioSystem(AudioDevice::Mode mode = AudioDevice::Mode::Auto);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Holds the sound while the engine's program is in the background.
  void added(Engine& engine) override;
  void frameEnded(Engine& engine) override;

 private:
  double pendingFrames_ = 0;  // the fraction of a sample frame not yet rendered
  Application* application_ = nullptr;
  int appListener_ = 0;
};

}  // namespace bw
