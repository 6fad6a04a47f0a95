#pragma once

#include <cstdint>
#include <vector>

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"
#include "platform/render/Drawing.h"

namespace bw {

class Canvas;
class Renderer;
class SceneObject;
class UiPainter;

// Draws the canvases, in frame step 8 after the Drawing system (so it must be added after it; a
// canvas that joins the scene adds it when it is missing). Before the first canvas draws it lets
// scroll views glide and lays every canvas out again, so what tweens and behaviours changed this
// frame shows. World canvases lie among the sprites by their depth: the Drawing system has them
// drawn in its main camera's turn. Screen overlays draw after everything, bottom first. Inside a
// canvas, objects draw in hierarchy order, parents before children, later siblings over earlier
// ones.
class UiDrawing : public EngineSystem, public DepthDrawn {
 public:
  explicit UiDrawing(Renderer* renderer = nullptr) : renderer_(renderer) {}

  static UiDrawing& of(Engine& engine);

  // Without a renderer of its own it draws into the Drawing system's, whatever that is this frame.
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* renderer(const Engine& engine) const;

  void draw(Engine& engine) override;
  void frameEnded(Engine& engine) override;

  void listDepthDrawn(Engine& engine, Renderer& renderer, std::vector<Piece>& out) override;
  void drawDepthDrawn(Engine& engine, Renderer& renderer, const Piece& piece) override;

  struct Stats {
    int canvases = 0;
    int graphics = 0;  // graphics asked to draw
    int pieces = 0;    // pictures and fans handed to the renderer
  };
  const Stats& lastFrame() const { return stats_; }
  // The frame whose drawing last laid out the canvases; -1 before any.
  std::int64_t laidOutFrame() const { return preparedFrame_; }

 private:
  // Scroll views and layout, once a frame, before whichever drawing step comes first.
  void prepare(Engine& engine);
  void drawCanvas(UiPainter& painter, const Canvas& canvas);
  void drawObject(UiPainter& painter, const Canvas& canvas, const SceneObject& object, Vector2 size, float alpha,
                  float pixelsPerUnit);

  Renderer* renderer_;
  Stats stats_;
  std::vector<Canvas*> canvases_;  // this frame's, in drawing order
  std::int64_t preparedFrame_ = -1;
  std::int64_t worldListedFrame_ = -1;  // the Drawing system draws the world canvases this frame
};

}  // namespace bw
