/*
 * Ties the frame loop and the program's background changes to whichever audio device is current.
 * The device is looked up again at each use, and where there is none the step is skipped.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/io/Application.h"
#include "platform/loop/Engine.h"

namespace bw {

AudioSystem::AudioSystem(AudioDevice::Mode mode) { AudioDevice::open(mode); }

void AudioSystem::added(Engine& engine) {
  application_ = &engine.application();
  appListener_ = application_->addListener([](Application::Change c) {
    AudioDevice* device = AudioDevice::current();
    if (!device) return;
    if (c == Application::Change::EnteredBackground) device->setPaused(true);
    if (c == Application::Change::EnteredForeground) device->setPaused(false);
  });
}

AudioSystem::~AudioSystem() {
  if (application_) application_->removeListener(appListener_);
  // Resumes a device held in the background, since the listener that would have done so has just
  // been removed.
  if (AudioDevice* device = AudioDevice::current()) device->setPaused(false);
}

void AudioSystem::frameEnded(Engine& engine) {
  AudioDevice* device = AudioDevice::current();
  if (!device) return;
  if (device->isLoopback()) {
    pendingFrames_ += double(engine.time().realFrameTime()) * device->sampleRate();
    // A frame far longer than any the game steps is mixed only up to the device's bound.
    pendingFrames_ = std::min(pendingFrames_, AudioDevice::kMaxRenderSeconds * device->sampleRate());
    // Renders whole frames and carries the rest over, so rounding does not add up: 333.3 frames
    // due render 333 and leave 0.3.
    auto frames = std::int64_t(pendingFrames_);
    pendingFrames_ -= double(frames);
    device->render(frames);
  }
  device->reapOneShots();
}

}  // namespace bw
