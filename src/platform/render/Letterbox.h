#pragma once

#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace bw {

class Camera;

// Keeps the view of the camera on the same object at a width-to-height ratio, so every screen
// shows the same part of the level. On a wider screen bars fill the sides, on a narrower one
// (a tall phone) they fill the top and bottom. The bars are drawn by a border camera that clears
// the whole screen before the camera draws.
class Letterbox : public Component {
 public:
  // Width over height of the view to keep; the level view is 9:16.
  float targetAspect = 9.f / 16.f;
  Color barColor{0, 0, 0, 1};
  // The camera that paints the bars. It is set to cover the screen, clear it with the bar colour,
  // draw no objects and draw before this object's camera.
  Ref<Camera> borderCamera;

  // Hands over the border camera and sets it up at once.
  void setBorderCamera(Camera* camera);

  // Brings both cameras in line with the current settings; cheap, run before each drawing.
  void apply();

  ~Letterbox() override;


 protected:
  void activationChanged(bool active) override;

 private:
  friend class DrawList<Letterbox>;
  DrawSlot drawSlot_;
  bool active_ = false;
};

}  // namespace bw
