#include "platform/io/Device.h"

#include <SDL.h>

#include "platform/io/Log.h"

namespace bw {

namespace {
int gVibrateCount = 0;
constexpr float kStrength = 0.75f;
constexpr Uint32 kPulseMs = 150;

bool rumble() {
  if (!SDL_WasInit(SDL_INIT_HAPTIC) || SDL_NumHaptics() < 1) return false;
  // SDL closes every haptic device when the subsystem shuts down, so a kept handle is only trusted
  // while SDL still reports the device as open.
  static SDL_Haptic* haptic = nullptr;
  static bool ready = false;
  if (!haptic || !SDL_HapticOpened(0)) {
    haptic = SDL_HapticOpen(0);
    ready = haptic && SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0;
  }
  return ready && SDL_HapticRumblePlay(haptic, kStrength, kPulseMs) == 0;
}
}  // namespace

void Device::vibrate() {
  ++gVibrateCount;
  if (!rumble()) Log::debug("vibrate");
}

int Device::vibrateCount() { return gVibrateCount; }

}  // namespace bw
