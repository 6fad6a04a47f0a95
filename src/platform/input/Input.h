#pragma once

#include <functional>
#include <vector>

#include "platform/math/Vector3.h"

namespace bw {

// The touches of this frame, as the game reads them: how many fingers are down and where the first
// one is, in screen pixels with the origin at the bottom left. Whatever feeds it (SDL fingers, the
// mouse as one finger, a recording, the bot, a test) sets the touches once per frame.
//
// Besides touches there is one key the game can react to: "back" (Escape on a desktop, the back key
// of a phone). It is true for the one frame in which it was pressed, and listeners hear it as the
// frame's input is taken.
class Input {
 public:
  static int touchCount() { return int(touches().size()); }
  // Position of the first touch; the last known one when no finger is down.
  static Vector2 touchPosition() { return touches().empty() ? last() : touches().front(); }
  static const std::vector<Vector2>& touches() { return state().touches; }

  static void setTouches(std::vector<Vector2> positions) {
    if (!positions.empty()) state().last = positions.front();
    state().touches = std::move(positions);
  }
  static void touch(Vector2 position) { setTouches({position}); }
  static void releaseAll() { state().touches.clear(); }

  static bool backPressed() { return state().back; }
  // Sets this frame's back signal; setting it calls the back listeners, in the order they were added.
  static void setBackPressed(bool pressed);
  // Returns an id for removeBackListener. A listener added while the listeners are being called
  // hears the next press.
  static int addBackListener(std::function<void()> listener);
  static void removeBackListener(int id);

  // No touches, no last position, no back signal (the listeners stay).
  static void reset() { state() = State{}; }

 private:
  struct State {
    std::vector<Vector2> touches;
    Vector2 last;
    bool back = false;
  };
  static State& state() {
    static State s;
    return s;
  }
  static Vector2 last() { return state().last; }
};

}  // namespace bw
