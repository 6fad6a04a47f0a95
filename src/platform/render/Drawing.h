#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"

struct SDL_Texture;

namespace bw {

class Animator;
class Camera;
class ParticleSystem;
class Renderer;
class Sprite;
class SpriteRenderer;

// The frame's drawing step: moves animators and particle systems on, then every active camera,
// in drawing order, clears its rectangle and draws the sprite renderers and particle systems of
// its layers: farther (greater world z) first, then lower `order`, then scene order. Without a
// renderer only the animators and particles move (a headless run that draws nothing). A window's
// frame is presented by the loop, so later drawing steps (the canvas overlay) can draw over it; an
// off-screen frame is finished at the end of the engine's frame.
class Drawing : public EngineSystem {
 public:
  explicit Drawing(Renderer* renderer = nullptr);
  ~Drawing() override;

  Renderer* renderer() const { return renderer_; }
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }

  void draw(Engine& engine) override;
  void frameEnded(Engine& engine) override;

  struct Stats {
    int cameras = 0;
    int sprites = 0;    // sprite renderers drawn (each counted once per camera)
    int particles = 0;  // particles drawn
    int culled = 0;     // sprite renderers outside a camera's view
  };
  const Stats& lastFrame() const { return stats_; }

  // The soft dot that particles without a picture are drawn with.
  static std::shared_ptr<Sprite> particleDot();

 private:
  struct Item {
    float z;
    int order;
    int layer;
    SpriteRenderer* sprite;
    ParticleSystem* particles;
    Vector3 position;
    Vector3 scale;
    float angle;  // degrees, counter-clockwise
  };
  struct View;

  void collect(Engine& engine);
  void drawCamera(Camera& camera);
  void drawSprite(const View& view, const Item& item);
  void drawParticles(const View& view, const Item& item);

  Renderer* renderer_;
  std::vector<Item> items_;
  struct SortKey {
    std::uint64_t rank;  // depth (far first), then order
    std::uint32_t item;  // index into items_, which is scene order
  };
  std::vector<SortKey> drawOrder_;
  std::vector<Animator*> animators_;
  Stats stats_;
};

}  // namespace bw
