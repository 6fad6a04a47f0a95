/*
 * Hides the display from SDL while an object lives, undoing it on destruction, and queues a mouse
 * press for SDL's event loop to find.
 */
#include "support/NoDisplay.h"

#include <SDL.h>

#include <cstdlib>

namespace bw::test {

NoDisplay::NoDisplay(const char* driver) {
  for (int i = 0; i < kCount; ++i) {
    // A variable that was not set leaves its slot empty, so the destructor skips it instead of
    // setting it to nothing.
    if (const char* v = std::getenv(kVariables[i])) saved_[i] = v;
    ::unsetenv(kVariables[i]);
  }
  if (driver && *driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
}

NoDisplay::~NoDisplay() {
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  for (int i = 0; i < kCount; ++i)
    if (saved_[i]) ::setenv(kVariables[i], saved_[i]->c_str(), 1);
}

DummyVideo::DummyVideo() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); }

DummyVideo::~DummyVideo() { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

void pushLeftButtonDown(int x, int y) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = x;
  down.button.y = y;
  SDL_PushEvent(&down);
}

}  // namespace bw::test
