#pragma once

#include <array>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/ui/UiLayout.h"

struct SDL_Texture;

namespace bw {

class Canvas;
class Renderer;
class SceneObject;
class Sprite;

// A part of a picture, as fractions of the sprite's rectangle from its bottom-left. u0 > u1 (or
// v0 > v1) mirrors it.
struct UvBox {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Where an object's own frame lands on the output: output pixel = origin + x * ax + y * ay, in
// output pixels from the top-left.
struct UiFrame {
  Vector2 origin, ax, ay;
  Vector2 map(Vector2 p) const { return {origin.x + ax.x * p.x + ay.x * p.y, origin.y + ax.y * p.x + ay.y * p.y}; }
  // No rotation or shear: the frame's axes run along the output's.
  bool axisAligned() const;
};

// Draws UI pictures through the renderer: rectangles of sprites (or plain colour without one),
// triangle fans for radial fills, and clipping for masks.
class UiPainter {
 public:
  explicit UiPainter(Renderer& renderer);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  Renderer& renderer() const { return renderer_; }
  // The frame of an object of the canvas; false when the canvas cannot be seen (a world canvas
  // with no main camera).
  bool frameOf(const Canvas& canvas, const SceneObject& object, UiFrame& frame) const;

  // `rect` of the object's frame filled with `uv` of the sprite (white without a sprite).
  void image(const UiFrame& f, const RectArea& rect, const Sprite* sprite, UvBox uv, Color color);
  // A fan of triangles around `centre` through `ring`, textured as if the sprite's `uv` covered
  // `area`.
  void fan(const UiFrame& f, Vector2 centre, const std::vector<Vector2>& ring, const RectArea& area,
           const Sprite* sprite, UvBox uv, Color color);

  // Narrows drawing to the bounding box of `rect` (intersected with the clip in force); false
  // when nothing is left to draw into. Every push needs a pop.
  bool pushClip(const UiFrame& f, const RectArea& rect);
  void popClip();

  int drawn() const { return drawn_; }

 private:
  SDL_Texture* textureFor(const Sprite* sprite, UvBox& uv, float& texW, float& texH, int& srcX, int& srcY,
                          int& srcW, int& srcH);
  void applyClip();

  struct Clip {
    int x0, y0, x1, y1;
  };
  Renderer& renderer_;
  std::vector<Clip> clips_;
  int drawn_ = 0;
};

}  // namespace bw
