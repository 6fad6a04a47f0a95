#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class BackgroundImage;
class SceneObject;

// A level's ground: one tall rectangle under the scrolling level whose texture repeats along its
// height, so a ground of any length needs only one picture.
class TiledBackground : public Behaviour {
 public:
  // Kind of ground; the chapters use them in order. Nothing at run time reads it.
  enum class BackgroundType { Grass = 0, Dirt = 1, Rock = 2 };

  // Height of one repeat of the texture, in the rectangle's units.
  static constexpr float SquareSize = 8;

  // The image to repeat the texture in; the first one on the object or below it when not set.
  Ref<BackgroundImage> Image;
  BackgroundType BackgroundImg = BackgroundType::Grass;


 protected:
  void onFirstFrame() override;

 private:
  friend struct SceneryProbe;

  // The object whose UI rectangle sets the ground's length: the ground's own.
  Ref<SceneObject> _canvasRect;
};

}  // namespace bw
