#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/InputSource.h"
#include "platform/math/Vector3.h"

union SDL_Event;

namespace bw {

// The size of the window twice over: in points, which mouse positions are given in, and in
// drawable pixels, which touches are reported in (more than points on a high-density screen).
struct PointerSpace {
  int windowWidth = 0;
  int windowHeight = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// Turns SDL's finger, mouse and key events into the touches of each frame. Fingers count in the
// order they went down; the mouse's left button is one more finger. A finger that goes down and up
// between two frames still shows for one frame, so a quick tap is never lost. Losing the focus or
// going to the background releases everything. Escape and the phone's back key press "back".
class TouchTracker : public InputSource {
 public:
  // Sets SDL up for the game's input: no mouse events made from touches and no touch events made
  // from the mouse, so a finger counts once; the phone's back button comes as a key. Call before
  // SDL's video starts.
  static void configureSdl();

  // Takes one event; returns true when it changed what the next sample gives.
  bool handle(const SDL_Event& event, const PointerSpace& space);
  // Lets go of every finger and the mouse at once, taps not yet sampled included.
  void releaseAll();

  FrameInput sample(std::int64_t frame) override;

  // Fingers down now (taps already lifted not counted).
  int downCount() const;

 private:
  struct Key {
    std::int64_t device;
    std::int64_t finger;
    bool operator==(const Key&) const = default;
  };
  struct Finger {
    Key key;
    Vector2 position;
    bool sampled = false;  // a frame has seen it
    bool lifted = false;   // up before any frame saw it: shows once, then goes
  };

  void down(Key key, Vector2 position);
  void move(Key key, Vector2 position);
  void up(Key key, Vector2 position);
  Finger* find(Key key);

  std::vector<Finger> fingers_;
  bool back_ = false;
};

}  // namespace bw
