#pragma once

#include <vector>

#include "platform/math/Vector3.h"

namespace bw {

// The touches of this frame, as the game reads them: how many fingers are down and where the first
// one is, in screen pixels with the origin at the bottom left. Whatever feeds it (SDL fingers, the
// mouse as one finger, a recording, the bot, a test) sets the touches once per frame.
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

 private:
  struct State {
    std::vector<Vector2> touches;
    Vector2 last;
  };
  static State& state() {
    static State s;
    return s;
  }
  static Vector2 last() { return state().last; }
};

}  // namespace bw
