#pragma once

#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace bw {

class Engine;

// Keeps the view of the camera on the same object at a width-to-height ratio, so every screen
// shows the same part of the level. On a wider screen bars fill the sides. On a narrower one (a
// tall phone) the view keeps its width and shows more height, down to kTallestAspect; past that,
// bars fill the top and bottom. The bars are drawn by a border camera that clears the whole screen
// before the camera draws. The view's rectangle is the game area: screen overlay canvases are laid
// out in it, never over the bars.
class Letterbox : public Component {
 public:
  // Width over height of the view to keep; the level view is 9:16.
  float targetAspect = 9.f / 16.f;
  // The narrowest width over height a view takes on a tall screen by showing more height at the
  // same width: 9:20, the tallest phones. A target narrower than this is kept as it is.
  static constexpr float kTallestAspect = 9.f / 20.f;
  // Whether tall screens get the taller view at all: a phone's page asks for it. Off, as on the
  // desktop and in every headless run, a view keeps its target with bars, so that a recording plays
  // the same in a window of any shape.
  static void allowTallViews(bool allow) { tallViews_ = allow; }
  static bool tallViewsAllowed() { return tallViews_; }
  Color barColor{0, 0, 0, 1};
  // The camera that paints the bars. It is set to cover the screen, clear it with the bar colour,
  // draw no objects and draw before this object's camera.
  Ref<Camera> borderCamera;

  // Hands over the border camera and sets it up at once.
  void setBorderCamera(Camera* camera);

  // Brings both cameras in line with the current settings and screen; cheap, run before each
  // drawing.
  void apply();

  // Width over height the view takes on a screen of that shape (given as width over height).
  float shownAspect(float screenAspect) const;

  // The game area of an engine's screen in pixels (bottom-left origin): the rectangle of the first
  // running letterbox's view, or the whole screen when no letterbox runs.
  static Camera::PixelRect gameArea(Engine* engine);

  ~Letterbox() override;

 protected:
  void activationChanged(bool active) override;

 private:
  friend class DrawList<Letterbox>;
  static inline bool tallViews_ = false;
  DrawSlot drawSlot_;
  bool active_ = false;
  // The view's half height as the scene set it, and as this letterbox last set it: a camera whose
  // size someone else changed since takes that as its own size.
  float authoredSize_ = -1;
  float setSize_ = -1;
};

}  // namespace bw
