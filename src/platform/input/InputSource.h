#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace bw {

class Screen;

// Everything the player did in one frame: the fingers down (first finger first), in screen pixels
// from the bottom-left, and whether back was pressed.
struct FrameInput {
  std::vector<Vector2> touches;
  bool back = false;
  bool operator==(const FrameInput&) const = default;
};

// Where a frame's input comes from: the live fingers and mouse, a recording, or the bot.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The input of frame `frame` (counted from 1); called once per frame, in order.
  virtual FrameInput sample(std::int64_t frame) = 0;
  // True once the source has nothing more to give (a recording that has ended); the live touches
  // take over from then on.
  virtual bool finished(std::int64_t /*frame*/) const { return false; }

  // The screen the touches land on (the engine's, set by the input system before each frame); null
  // until then, when a source that scales touches takes the reference size.
  void setScreen(const Screen* screen) { screen_ = screen; }
  const Screen* screen() const { return screen_; }

 private:
  const Screen* screen_ = nullptr;
};

}  // namespace bw
