#pragma once

namespace bw {

// The phone itself: a short vibration pulse, and whether there is a screen to show a window on.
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

  // Whether a window could be shown at all: a display is named (DISPLAY, WAYLAND_DISPLAY) or SDL is
  // told which video driver to use. Asking SDL without one only gets its drivers' own complaints.
  static bool displayNamed();
  // Whether the windows SDL opens are seen by someone: not on its dummy or offscreen drivers.
  static bool windowsAreShown();
};

}  // namespace bw
