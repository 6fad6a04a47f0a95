#pragma once

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"

namespace bw {

class Canvas;
class Renderer;
class SceneObject;
class UiPainter;

// Draws the canvases over the world, in frame step 8 after the Drawing system (so it must be
// added after it; a canvas that joins the scene adds it when it is missing). Before drawing it
// lets scroll views glide and lays every canvas out again, so what tweens and behaviours changed
// this frame shows. Canvases draw bottom first; inside one, objects draw in hierarchy order,
// parents before children, later siblings over earlier ones.
class UiDrawing : public EngineSystem {
 public:
  explicit UiDrawing(Renderer* renderer = nullptr) : renderer_(renderer) {}

  static UiDrawing& of(Engine& engine);

  // Without a renderer of its own it draws into the Drawing system's, whatever that is this frame.
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* renderer(const Engine& engine) const;

  void draw(Engine& engine) override;
  void frameEnded(Engine& engine) override;

  struct Stats {
    int canvases = 0;
    int graphics = 0;  // graphics asked to draw
    int pieces = 0;    // pictures and fans handed to the renderer
  };
  const Stats& lastFrame() const { return stats_; }

 private:
  void drawObject(UiPainter& painter, const Canvas& canvas, const SceneObject& object, Vector2 size, float alpha,
                  float pixelsPerUnit);

  Renderer* renderer_;
  Stats stats_;
};

}  // namespace bw
