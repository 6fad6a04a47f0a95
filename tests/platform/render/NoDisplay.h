#pragma once

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace bw::test {

// While it lives, the process has no display: DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are
// unset, and SDL is asked for `driver` when one is named (empty: SDL chooses). Everything comes
// back as it was afterwards.
class NoDisplay {
 public:
  explicit NoDisplay(const char* driver) {
    for (int i = 0; i < kCount; ++i) {
      if (const char* v = std::getenv(kVariables[i])) saved_[i] = v;
      ::unsetenv(kVariables[i]);
    }
    if (driver && *driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  }
  ~NoDisplay() {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    for (int i = 0; i < kCount; ++i)
      if (saved_[i]) ::setenv(kVariables[i], saved_[i]->c_str(), 1);
  }
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;

 private:
  static constexpr int kCount = 3;
  static constexpr const char* kVariables[kCount] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::optional<std::string> saved_[kCount];
};

}  // namespace bw::test
