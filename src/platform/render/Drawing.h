#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loop/EngineSystem.h"
#include "platform/math/Vector3.h"

struct SDL_Rect;
struct SDL_Texture;

namespace bw {

class Animator;
class Camera;
class Component;
class ParticleSystem;
class Renderer;
class SceneObject;
class Screen;
class Sprite;
class SpriteRenderer;

// What another system draws among the sprites, each piece at a depth like a sprite at its object's
// world z (the world canvases). The drawing step finds it among the engine's systems, asks once a
// frame what it draws (after the animators moved) and has it draw each piece in the main camera's
// turn, where its depth falls.
class DepthDrawn {
 public:
  struct Piece {
    const Component* component;  // its object gives the layer and the place in scene order
    float z;
    int order;
  };
  virtual void listDepthDrawn(Engine& engine, Renderer& renderer, std::vector<Piece>& out) = 0;
  // Draws one listed piece into the renderer; the clip and texture tints it leaves are not kept.
  virtual void drawDepthDrawn(Engine& engine, Renderer& renderer, const Piece& piece) = 0;

 protected:
  ~DepthDrawn() = default;
};

// The frame's drawing step: moves animators and particle systems on, then every active camera,
// in drawing order, clears its rectangle and draws the sprite renderers and particle systems of
// its layers: farther (greater world z) first, then lower `order`, then scene order; the main
// camera draws what a DepthDrawn system lists among them by the same rules. Each pixel is
// filled once: a camera's background only where no later camera fills again, black only where no
// camera fills. What can be drawn is kept in lists its components join and leave, so without a
// renderer (a headless run that draws nothing) only the animators and particles move and no sprite
// renderer is looked at. A window's frame is presented by the loop, so later drawing steps (the
// canvas overlay) can draw over it; an off-screen frame is finished at the end of the engine's frame.
class Drawing : public EngineSystem {
 public:
  explicit Drawing(Renderer* renderer = nullptr);
  ~Drawing() override;

  // From now on its renderer's size is the engine's screen size.
  void added(Engine& engine) override;

  Renderer* renderer() const { return renderer_; }
  void setRenderer(Renderer* renderer);

  void draw(Engine& engine) override;
  void frameEnded(Engine& engine) override;

  struct Stats {
    int cameras = 0;
    int sprites = 0;       // sprite renderers drawn (each counted once per camera)
    int particles = 0;     // particles drawn
    int culled = 0;        // sprite renderers outside a camera's view
    int items = 0;         // sprite renderers and particle systems looked at for drawing
    int pieces = 0;        // drawn among them by another system (world canvases)
    long long filled = 0;  // pixels filled with a camera's background or the black around them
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
    int piece;  // index into pieces_ for what another system draws; -1 otherwise
    Vector3 position;
    Vector3 scale;
    float angle;  // degrees, counter-clockwise
    // Place in scene order: the object's in a depth-first walk, then the component's on it. Only
    // worked out for frames where some items share a depth and order.
    std::uint32_t objectRank;
    std::uint32_t componentRank;
  };
  struct View;

  void advance(Engine& engine);
  void collect(Engine& engine);
  void collectPieces(Engine& engine);
  static const Component& componentOf(const Item& item, const std::vector<DepthDrawn::Piece>& pieces);
  void sortItems(Engine& engine);
  void rankInScene(Engine& engine);
  bool linksHold(Engine& engine) const;
  void relink(Engine& engine);
  // Place of an item's object among the links; -1 when it has none.
  int linkOf(const SceneObject* object) const;
  void fillScreen(Engine& engine, const std::vector<Camera*>& cameras);
  void drawCamera(Engine& engine, Camera& camera, const SDL_Rect& clip, const std::vector<SDL_Rect>& background);
  void drawSprite(const View& view, const Item& item);
  void drawParticles(const View& view, const Item& item);
  // Sets a texture's colour and alpha for the drawings that follow; runs of one picture in one
  // colour set them once.
  void tint(SDL_Texture* texture, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

  Renderer* renderer_;
  // The screen of the engine that took this system in.
  Screen* screen_ = nullptr;
  std::vector<Item> items_;
  DepthDrawn* depthDrawn_ = nullptr;  // this frame's, when it draws anything
  std::vector<DepthDrawn::Piece> pieces_;
  struct SortKey {
    std::uint64_t rank;  // depth (far first), then order
    std::uint32_t item;  // index into items_
  };
  std::vector<SortKey> drawOrder_;
  // The objects that carry items and their ancestors, parents first, each with where it sat in its
  // parent's children (or its list of roots) and its place in scene order when the scene was last
  // walked. While every object still sits where its link says, the order holds and the scene need
  // not be walked again.
  struct Link {
    const SceneObject* object;
    int parent;  // index into links_; -1 for a root
    std::uint32_t index;
    std::uint32_t rank;
    bool kept;  // among the objects kept across scenes
  };
  std::vector<Link> links_;
  std::vector<Link> walked_;
  // Objects that carry items to their link: open addressing, so frames allocate nothing once it
  // has grown.
  std::vector<const SceneObject*> linkKeys_;
  std::vector<int> linkSlots_;
  Stats stats_;
  SDL_Texture* tinted_ = nullptr;
  std::uint32_t tint_ = 0;
  std::uint64_t tintedAfter_ = 0;
};

}  // namespace bw
