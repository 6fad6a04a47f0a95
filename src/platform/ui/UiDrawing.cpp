/*
 * Lays out and draws the engine's canvases each frame. prepare, run by whichever entry point comes
 * first, fixes the canvas order, moves the scroll views and then updates the layout.
 * listDepthDrawn hands out world canvases as pieces with their depth, and draw paints the others,
 * or all canvases when no listing took place that frame. Both ways end in drawCanvas, which walks
 * the object tree through drawObject and adds to the frame's stats.
 */
#include "platform/ui/UiDrawing.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiParts.h"

namespace bw {

UiDrawing& UiDrawing::of(Engine& engine) {
  if (UiDrawing* d = engine.system<UiDrawing>()) return *d;
  auto owned = std::make_unique<UiDrawing>();
  // The reference is taken before the move and stays good after it, since only ownership passes to
  // the engine.
  UiDrawing& d = *owned;
  engine.addSystem(std::move(owned));
  return d;
}

Renderer* UiDrawing::renderer(const Engine& engine) const {
  if (renderer_) return renderer_;
  const Drawing* d = engine.system<Drawing>();
  return d ? d->renderer() : nullptr;
}

// Later calls in the same frame return at once, so scroll views do not glide twice and the stats
// keep adding up.
void UiDrawing::prepare(Engine& engine) {
  const std::int64_t frame = engine.time().frameCount();
  if (preparedFrame_ == frame) return;
  preparedFrame_ = frame;
  stats_ = {};
  canvases_ = Canvas::drawingOrder(engine);
  // Scroll views glide canvas by canvas, in scene order inside each.
  struct Glide {
    std::size_t canvas;
    std::vector<std::uint32_t> place;
    ScrollView* view;
  };
  std::vector<Glide> glides;
  const auto& views = DrawList<ScrollView>::of(engine);
  for (std::size_t i = 0; i < views.size(); ++i) {
    ScrollView* s = views[i];
    if (!s->enabled || s->object().engine() != &engine) continue;
    const auto at = std::find(canvases_.begin(), canvases_.end(), UiLayout::canvasOf(s->object()));
    // A view whose canvas is not in the list does not glide this frame.
    if (at != canvases_.end()) glides.push_back({std::size_t(at - canvases_.begin()), {}, s});
  }
  // Places are looked up only when there is an order to settle.
  if (glides.size() > 1) {
    for (Glide& g : glides) g.place = UiLayout::scenePlace(engine, *g.view);
    std::sort(glides.begin(), glides.end(), [](const Glide& a, const Glide& b) {
      return a.canvas != b.canvas ? a.canvas < b.canvas : a.place < b.place;
    });
  }
  const float dt = engine.time().realFrameTime();
  for (const Glide& g : glides) g.view->advance(dt);
  // Layout comes after the glides, so it sees the content where they left it.
  for (Canvas* c : canvases_) UiLayout::updateTree(*c);
}

void UiDrawing::listDepthDrawn(Engine& engine, Renderer& renderer, std::vector<Piece>& out) {
  // With a picture of our own, the world canvases go there with the overlays.
  if (renderer_ && renderer_ != &renderer) return;
  prepare(engine);
  // Tells draw to leave the world canvases out this frame.
  worldListedFrame_ = preparedFrame_;
  for (Canvas* c : canvases_)
    if (c->mode == CanvasMode::World) out.push_back({c, c->transform().position().z, c->sortingOrder});
}

void UiDrawing::drawDepthDrawn(Engine&, Renderer& renderer, const Piece& piece) {
  UiPainter painter(renderer);
  drawCanvas(painter, static_cast<const Canvas&>(*piece.component));
  stats_.pieces += painter.drawn();
}

void UiDrawing::draw(Engine& engine) {
  prepare(engine);
  Renderer* r = renderer(engine);
  if (!r) return;
  const bool worldDrawn = worldListedFrame_ == preparedFrame_;
  UiPainter painter(*r);
  for (Canvas* c : canvases_)
    if (!worldDrawn || c->mode != CanvasMode::World) drawCanvas(painter, *c);
  stats_.pieces += painter.drawn();
}

void UiDrawing::drawCanvas(UiPainter& painter, const Canvas& canvas) {
  ++stats_.canvases;
  // An overlay shows inside its game area only: a panel sliding in from beside the view never
  // shows over the bars.
  const UiRect* root = canvas.object().rect();
  UiFrame frame;
  const bool clips = canvas.mode == CanvasMode::Overlay && root && painter.frameOf(canvas, canvas.object(), frame);
  // A pushClip that returns false is still popped, here and in drawObject, so pushes and pops stay
  // paired.
  if (clips && !painter.pushClip(frame, UiLayout::rectOf(*root, canvas.size()))) {
    painter.popClip();
    return;
  }
  drawObject(painter, canvas, canvas.object(), canvas.size(), 1.f, canvas.pixelsPerUnit());
  if (clips) painter.popClip();
}

// alpha is a copy, so a group fades its own object and what lies under it, not its siblings: a
// group of 0.5 inside another of 0.5 draws at 0.25.
void UiDrawing::drawObject(UiPainter& painter, const Canvas& canvas, const SceneObject& o, Vector2 size, float alpha,
                           float ppu) {
  if (!o.isActive() || o.isDestroying()) return;
  const Mask* mask = nullptr;
  // Graphics wait in a list because a group or mask may come after them among the components, and
  // both must be known before anything is drawn.
  std::vector<Graphic*> graphics;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    const unsigned kinds = UiParts::of(*comp);
    if (kinds == 0 || comp->isDestroying()) continue;
    if (auto* g = UiParts::as<CanvasGroup>(*comp, kinds, UiParts::kCanvasGroup)) {
      alpha *= std::clamp(g->alpha, 0.f, 1.f);
    } else if (auto* m = UiParts::as<Mask>(*comp, kinds, UiParts::kMask)) {
      if (m->enabled) mask = m;
    } else if (auto* gr = UiParts::as<Graphic>(*comp, kinds, UiParts::kGraphic)) {
      if (gr->enabled) graphics.push_back(gr);
    }
  }
  // Nothing under a fully transparent group shows.
  if (alpha <= 0) return;
  const UiRect* r = o.rect();
  UiFrame frame;
  if (!painter.frameOf(canvas, o, frame)) return;
  const RectArea rect = r ? UiLayout::rectOf(*r, size) : RectArea{};
  // A mask that hides its own graphics still clips the children below.
  if (r && (!mask || mask->showGraphic)) {
    for (Graphic* g : graphics) {
      g->draw(painter, {frame, rect, alpha, ppu});
      ++stats_.graphics;
    }
  }
  const bool clips = mask && r;
  if (clips && !painter.pushClip(frame, rect)) {
    painter.popClip();
    return;
  }
  // Children come after the object's own graphics and so paint over them, later children over
  // earlier ones.
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    const SceneObject* child = o.child(i);
    if (!child) continue;
    // Under an object without a rectangle, a child is measured against a parent size of zero.
    const Vector2 childSize =
        child->rect() ? UiLayout::sizeIn(*child->rect(), r ? size : Vector2{0, 0}) : Vector2{0, 0};
    drawObject(painter, canvas, *child, childSize, alpha, ppu);
  }
  if (clips) painter.popClip();
}

void UiDrawing::frameEnded(Engine& engine) {
  // The Drawing system sweeps the renderer's textures; one of our own is ours to sweep.
  if (renderer_ && !engine.system<Drawing>() && engine.time().frameCount() % 30 == 0) renderer_->collectGarbage();
}

}  // namespace bw
