/*
 * Keeps a list of fingers, in the order they went down, that handle edits with each event and
 * sample reads once a frame. A finger is known by its device and finger id. Its two flags decide
 * when it leaves: one that a frame has seen goes at once when lifted, one not yet seen waits for
 * the next sample. The back press is a separate flag, cleared by sample but not by releaseAll.
 */
#include "platform/input/TouchTracker.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace bw {

namespace {

// The mouse's left button, as a finger of its own device.
constexpr std::int64_t kMouseDevice = std::numeric_limits<std::int64_t>::min();

// 1080 pixels over 540 points give 2. A size not yet known (zero) gives 1, which also avoids
// dividing by zero.
float scaleOf(int pixels, int points) { return points > 0 && pixels > 0 ? float(pixels) / float(points) : 1.f; }

// Fingers come normalised to the window, top-left origin.
Vector2 fingerPixels(const SDL_TouchFingerEvent& f, const PointerSpace& s) {
  return {f.x * float(s.pixelWidth), (1.f - f.y) * float(s.pixelHeight)};
}

// The mouse names a whole window point; the touch is at its centre, in drawable pixels.
Vector2 mousePixels(int x, int y, const PointerSpace& s) {
  const float sx = scaleOf(s.pixelWidth, s.windowWidth);
  const float sy = scaleOf(s.pixelHeight, s.windowHeight);
  const float height = s.windowHeight > 0 ? float(s.windowHeight) : float(s.pixelHeight);
  // The y axis is turned over here. In a window 960 points and 1920 pixels high, y = 0 gives 959.5
  // * 2 = 1919 and y = 959 gives 1.
  return {(float(x) + 0.5f) * sx, (height - float(y) - 0.5f) * sy};
}

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_AC_BACK; }

}  // namespace

void TouchTracker::configureSdl() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

// Lifted taps are passed over, so a new touch that reuses an id cannot move or end a tap still
// waiting to be shown.
TouchTracker::Finger* TouchTracker::find(Key key) {
  for (auto& f : fingers_)
    if (f.key == key && !f.lifted) return &f;
  return nullptr;
}

// A lifted tap with the same key stays, so two quick taps between samples give that frame two
// touches. A restarted finger goes to the end of the order.
void TouchTracker::down(Key key, Vector2 position) {
  // A second down without an up (the up went missing) starts the finger again.
  std::erase_if(fingers_, [&](const Finger& f) { return f.key == key && !f.lifted; });
  fingers_.push_back({key, position});
}

void TouchTracker::move(Key key, Vector2 position) {
  if (Finger* f = find(key)) f->position = position;
}

void TouchTracker::up(Key key, Vector2 position) {
  Finger* f = find(key);
  if (!f) return;
  if (f->sampled) {
    std::erase_if(fingers_, [&](const Finger& g) { return &g == f; });
  } else {
    // The tap shows where it ended: down at (10, 10) and up at (12, 10) before a sample gives one
    // touch at (12, 10).
    f->position = position;
    f->lifted = true;
  }
}

bool TouchTracker::handle(const SDL_Event& e, const PointerSpace& space) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes from the mouse: the mouse is counted through its own events.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const Key key{e.tfinger.touchId, e.tfinger.fingerId};
      const Vector2 at = fingerPixels(e.tfinger, space);
      if (e.type == SDL_FINGERDOWN) {
        down(key, at);
      } else if (e.type == SDL_FINGERMOTION) {
        // After releaseAll a finger still on the glass is unknown, so its motion and its up change
        // nothing until it goes down again.
        if (!find(key)) return false;
        move(key, at);
      } else {
        if (!find(key)) return false;
        up(key, at);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events that SDL makes from a touch are skipped, since the finger's own events
      // already count it.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const Key key{kMouseDevice, 0};
      const Vector2 at = mousePixels(e.button.x, e.button.y, space);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        down(key, at);
      } else {
        if (!find(key)) return false;
        up(key, at);
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      const Key key{kMouseDevice, 0};
      if (!find(key)) return false;
      const Vector2 at = mousePixels(e.motion.x, e.motion.y, space);
      // The button came up where we did not hear it (outside the window, say).
      if ((e.motion.state & SDL_BUTTON_LMASK) == 0) {
        up(key, at);
      } else {
        move(key, at);
      }
      return true;
    }
    case SDL_KEYDOWN:
      // Key repeats are ignored, so holding the key gives one back press.
      if (e.key.repeat != 0 || !isBackKey(e.key.keysym.sym)) return false;
      back_ = true;
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      releaseAll();
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          releaseAll();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

void TouchTracker::releaseAll() { fingers_.clear(); }

FrameInput TouchTracker::sample(std::int64_t /*frame*/) {
  FrameInput in;
  in.touches.reserve(fingers_.size());
  for (auto& f : fingers_) {
    in.touches.push_back(f.position);
    f.sampled = true;
  }
  // Lifted taps go only after their positions were copied above, which gives each exactly one
  // frame.
  std::erase_if(fingers_, [](const Finger& f) { return f.lifted; });
  in.back = back_;
  back_ = false;
  return in;
}

int TouchTracker::downCount() const {
  return int(std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.lifted; }));
}

}  // namespace bw
