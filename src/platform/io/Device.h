#pragma once

namespace bw {

// The phone itself: a short vibration pulse.
class Device {
 public:
  // Rumbles the first haptic device when haptics were started and one is present; otherwise
  // writes a debug line "vibrate" so headless runs show where it happened.
  static void vibrate();
  // How many times vibrate() was called since start-up.
  static int vibrateCount();

  // Starts SDL's haptics for a windowed run (a phone's vibration motor, a game pad's rumble);
  // false, with a debug line, where the system has none. Headless runs never start them.
  static bool startHaptics();
  static void stopHaptics();
};

}  // namespace bw
