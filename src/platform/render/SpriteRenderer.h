#pragma once

#include <memory>
#include <string_view>

#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

namespace bw {

class Material;

enum class DrawMode {
  Simple,  // the sprite at its own size
  Sliced,  // stretched to `size`, its borders kept at their size
  Tiled,   // repeated across `size` from the bottom-left
};

// Draws a sprite at its object's world position, turned by the z rotation and scaled by the world
// scale (a negative scale mirrors it). Farther objects (greater z) are drawn first, then lower
// `order`, then scene order.
class SpriteRenderer : public Component {
 public:
  ~SpriteRenderer() override;

  // Nothing is drawn without a sprite.
  std::shared_ptr<Sprite> sprite;
  // Multiplies the sprite's colours; alpha 0 hides it.
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  int order = 0;
  DrawMode drawMode = DrawMode::Simple;
  // Size in world units for sliced and tiled drawing; a zero component takes the sprite's own.
  Vector2 size{0, 0};
  // Held for the game; drawing does not use it.
  std::shared_ptr<Material> material;
  bool enabled = true;

  // Size drawn before the object's scale, in world units.
  Vector2 drawnSize() const;


 protected:
  void activationChanged(bool active) override;

 private:
  friend class DrawList<SpriteRenderer>;
  DrawSlot drawSlot_;
};

}  // namespace bw
