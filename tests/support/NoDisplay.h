#pragma once

#include <optional>
#include <string>

namespace bw::test {

// While it lives, the process has no display: DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are
// unset, and SDL is asked for `driver` when one is named (empty: SDL chooses). Everything comes
// back as it was afterwards. Made among the engine tests, so that a test of the program needs no
// SDL of its own.
class NoDisplay {
 public:
  explicit NoDisplay(const char* driver);
  ~NoDisplay();
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;

 private:
  static constexpr int kCount = 3;
  static constexpr const char* kVariables[kCount] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::optional<std::string> saved_[kCount];
};

// While it lives, SDL opens its windows on its dummy video driver: real windows with no display.
class DummyVideo {
 public:
  DummyVideo();
  ~DummyVideo();
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;
};

// Queues a press of the mouse's left button at a window point (pixels from the top left), as a
// player's click arrives.
void pushLeftButtonDown(int x, int y);

}  // namespace bw::test
