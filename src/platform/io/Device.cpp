/*
 * Pulses one haptic device through SDL and tells whether windows can be shown or seen. Between
 * startHaptics and stopHaptics vibrate tries the device, which is opened at the first pulse and
 * then kept; outside that span it only counts and logs.
 */
#include "platform/io/Device.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/io/Log.h"

namespace bw {

namespace {
int gVibrateCount = 0;
bool gHapticsStarted = false;
SDL_Haptic* gHaptic = nullptr;
bool gRumbleReady = false;
constexpr float kStrength = 0.75f;
constexpr Uint32 kPulseMs = 150;

// A variable that is set but empty counts as not set.
bool isSet(const char* value) { return value && *value; }

bool rumble() {
  if (!gHapticsStarted || SDL_NumHaptics() < 1) return false;
  // A failed open leaves the pointer null, so the next pulse tries again. A device that opens but
  // cannot rumble is kept and not asked again.
  if (!gHaptic) {
    gHaptic = SDL_HapticOpen(0);
    gRumbleReady = gHaptic && SDL_HapticRumbleSupported(gHaptic) == SDL_TRUE && SDL_HapticRumbleInit(gHaptic) == 0;
  }
  return gRumbleReady && SDL_HapticRumblePlay(gHaptic, kStrength, kPulseMs) == 0;
}
}  // namespace

void Device::vibrate() {
  ++gVibrateCount;
  if (!rumble()) Log::debug("vibrate");
}

int Device::vibrateCount() { return gVibrateCount; }

bool Device::startHaptics() {
  // SDL counts subsystem starts, so a repeated call must not add one: stopHaptics quits just once.
  if (gHapticsStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::debug(std::string("No vibration: ") + SDL_GetError());
    return false;
  }
  gHapticsStarted = true;
  return true;
}

void Device::stopHaptics() {
  if (!gHapticsStarted) return;
  // The device is closed before its subsystem is shut down.
  if (gHaptic) SDL_HapticClose(gHaptic);
  gHaptic = nullptr;
  gRumbleReady = false;
  gHapticsStarted = false;
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

}  // namespace bw

namespace bw {

bool Device::displayNamed() {
  return isSet(std::getenv("DISPLAY")) || isSet(std::getenv("WAYLAND_DISPLAY")) ||
         isSet(SDL_GetHint(SDL_HINT_VIDEODRIVER));
}

bool Device::windowsAreShown() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver is null until SDL's video has started, which gives false.
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace bw
