#include "platform/audio/AudioSystem.h"

#include "platform/loop/Engine.h"

namespace bw {

AudioSystem::AudioSystem(AudioDevice::Mode mode) { AudioDevice::open(mode); }

void AudioSystem::frameEnded(Engine& engine) {
  AudioDevice* device = AudioDevice::current();
  if (!device) return;
  if (device->isLoopback()) {
    pendingFrames_ += double(engine.time().unscaledDeltaTime()) * device->sampleRate();
    auto frames = std::int64_t(pendingFrames_);
    pendingFrames_ -= double(frames);
    device->render(frames);
  }
  device->reapOneShots();
}

}  // namespace bw
