#pragma once

namespace bw {

// The phone itself: a short vibration pulse.
class Device {
 public:
  // Rumbles the first haptic device when SDL's haptic subsystem is up and one is present;
  // otherwise writes a debug line "vibrate" so headless runs show where it happened.
  static void vibrate();
  // How many times vibrate() was called since start-up.
  static int vibrateCount();
};

}  // namespace bw
