/*
 * Puts a sprite component on its engine's draw list while it is active, works out its size before
 * scaling, and binds its fields to the names used in component descriptions.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"

namespace bw {

// Leaves through the component alone, without asking its object for an engine as activationChanged
// does.
SpriteRenderer::~SpriteRenderer() { DrawList<SpriteRenderer>::leaveItsList(*this); }

void SpriteRenderer::activationChanged(bool active) {
  if (active) {
    DrawList<SpriteRenderer>::of(*object().engine()).join(*this);
  } else {
    DrawList<SpriteRenderer>::of(*object().engine()).leave(*this);
  }
}

// Each axis falls back by itself: size {3, 0} with a sprite of {1, 2} units gives {3, 2}. Simple
// mode ignores size.
Vector2 SpriteRenderer::drawnSize() const {
  Vector2 own = sprite ? sprite->worldSize() : Vector2{0, 0};
  if (drawMode == DrawMode::Simple) return own;
  return {size.x > 0 ? size.x : own.x, size.y > 0 ? size.y : own.y};
}

BW_COMPONENT(SpriteRenderer) {
  d.enumValues<DrawMode>({{"simple", DrawMode::Simple}, {"sliced", DrawMode::Sliced}, {"tiled", DrawMode::Tiled}});
  d.field("sprite", &SpriteRenderer::sprite);
  d.field("color", &SpriteRenderer::color);
  d.field("flipX", &SpriteRenderer::flipX);
  d.field("flipY", &SpriteRenderer::flipY);
  d.field("order", &SpriteRenderer::order);
  d.field("drawMode", &SpriteRenderer::drawMode);
  d.field("size", &SpriteRenderer::size).range(0, 100000);
  d.field("material", &SpriteRenderer::material);
  d.field("enabled", &SpriteRenderer::enabled);
}

}  // namespace bw
