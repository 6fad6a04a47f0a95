#include "platform/render/Drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Letterbox.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RectPieces.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {

namespace {

// A colour channel of 0..1 as a byte, rounded half away from zero as std::lround does, without
// its library call: this runs four times for every sprite drawn.
std::uint8_t channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(double(v * 255.f) + 0.5);
}

// std::round for pixel coordinates, inline: half away from zero.
float roundOff(float x) {
  if (!(std::fabs(x) < 4194304.f)) return std::round(x);  // from 2^22 on a float is whole, or not a number
  const double d = x;
  return float(d >= 0 ? double(std::int64_t(d + 0.5)) : -double(std::int64_t(0.5 - d)));
}

// A rectangle of a picture placed in the object's own frame: world units from the pivot, y up.
struct Piece {
  SDL_Rect src;
  float x0, y0, x1, y1;
  bool whole = false;  // src is the whole texture: SDL then skips cutting it out
};

// Tiling a large area with a tiny sprite must not stall a frame.
constexpr int kMaxPieces = 4096;

// Whole pixels: a picture drawn at its own size then copies straight instead of being resampled
// (software renderers cut fractions off), and tiles meet without seams.
void snap(float& start, float& length) {
  const float whole = roundOff(length);
  if (std::fabs(length - whole) < 1e-3f) {
    start = roundOff(start);
    length = whole;
    return;
  }
  const float end = roundOff(start + length);
  start = roundOff(start);
  length = end - start;
}

// Output pixels a camera draws into.
struct ClipBox {
  float x0, y0, x1, y1;
};

// sx, sy: pixels per local unit, negative when mirrored; angle in degrees counter-clockwise. An
// unturned piece that lands wholly outside `within` is left out: it would draw nothing there.
void blit(Renderer& r, SDL_Texture* t, const Piece& p, float px, float py, float sx, float sy, float angle,
          const ClipBox* within = nullptr) {
  const float ax = p.x0 * sx, bx = p.x1 * sx;
  const float ay = p.y0 * sy, by = p.y1 * sy;
  SDL_FRect dst{px + std::min(ax, bx), py - std::max(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
  snap(dst.x, dst.w);
  snap(dst.y, dst.h);
  if (dst.w <= 0 || dst.h <= 0) return;
  if (within && angle == 0 &&
      (dst.x >= within->x1 || dst.y >= within->y1 || dst.x + dst.w <= within->x0 || dst.y + dst.h <= within->y0))
    return;
  const int flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
  if (angle == 0 && flip == 0) {
    r.copy(t, p.whole ? nullptr : &p.src, dst);
    return;
  }
  const SDL_FPoint centre{px - dst.x, py - dst.y};
  // SDL turns clockwise on a y-down screen; the world turns counter-clockwise with y up.
  r.copy(t, p.whole ? nullptr : &p.src, dst, -double(angle), &centre, flip);
}

Piece wholePicture(const Sprite& s, Vector2 size) {
  const Vector2 pv = s.pivot();
  const Sprite::Rect rc = s.rect();
  const bool whole = rc.x == 0 && rc.y == 0 && rc.w == s.pictureWidth() && rc.h == s.pictureHeight();
  return {{rc.x, rc.y, rc.w, rc.h}, -pv.x * size.x, -pv.y * size.y, (1 - pv.x) * size.x, (1 - pv.y) * size.y, whole};
}

void tiledPieces(const Sprite& s, Vector2 size, std::vector<Piece>& out) {
  const Vector2 pv = s.pivot();
  const Vector2 tile = s.worldSize();
  const Sprite::Rect rc = s.rect();
  if (tile.x <= 0 || tile.y <= 0) return;
  const float x0 = -pv.x * size.x, y0 = -pv.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
  for (float ty = y0; ty < y1 - 1e-5f; ty += tile.y) {
    const float h = std::min(tile.y, y1 - ty);
    // A cut tile at the top shows the bottom of the picture, which lies at the bottom of its rows.
    const int srcH = std::max(1, int(std::lround(h / tile.y * float(rc.h))));
    for (float tx = x0; tx < x1 - 1e-5f; tx += tile.x) {
      if (int(out.size()) >= kMaxPieces) return;
      const float w = std::min(tile.x, x1 - tx);
      const int srcW = std::max(1, int(std::lround(w / tile.x * float(rc.w))));
      out.push_back({{rc.x, rc.y + rc.h - srcH, srcW, srcH}, tx, ty, tx + w, ty + h});
    }
  }
}

void slicedPieces(const Sprite& s, Vector2 size, std::vector<Piece>& out) {
  const Sprite::Border b = s.border();
  const Sprite::Rect rc = s.rect();
  if (b.left + b.right <= 0 && b.top + b.bottom <= 0) {
    out.push_back(wholePicture(s, size));
    return;
  }
  const Vector2 pv = s.pivot();
  const float ppu = s.pixelsPerUnit();
  float l = float(b.left) / ppu, r = float(b.right) / ppu, bt = float(b.bottom) / ppu, t = float(b.top) / ppu;
  Sprite::fitBorders(l, r, size.x);
  Sprite::fitBorders(bt, t, size.y);
  const float x0 = -pv.x * size.x, y0 = -pv.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
  const float xs[4] = {x0, x0 + l, x1 - r, x1};
  const float ys[4] = {y0, y0 + bt, y1 - t, y1};
  const int sx[4] = {0, b.left, rc.w - b.right, rc.w};
  // Source rows from the top of the picture for the bottom, middle and top bands.
  const int syTop[3] = {rc.h - b.bottom, b.top, 0};
  const int syBottom[3] = {rc.h, rc.h - b.bottom, b.top};
  for (int row = 0; row < 3; ++row) {
    if (ys[row + 1] - ys[row] <= 0 || syBottom[row] - syTop[row] <= 0) continue;
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] - xs[col] <= 0 || sx[col + 1] - sx[col] <= 0) continue;
      out.push_back({{rc.x + sx[col], rc.y + syTop[row], sx[col + 1] - sx[col], syBottom[row] - syTop[row]},
                     xs[col],
                     ys[row],
                     xs[col + 1],
                     ys[row + 1]});
    }
  }
}

thread_local std::vector<Piece> gPieces;

// Drawing rank as one number: greater depth first, then lower order.
std::uint64_t rankOf(float z, int order) {
  std::uint32_t bits;
  const float zz = z == 0 ? 0.f : z;  // -0 and +0 are the same depth
  std::memcpy(&bits, &zz, sizeof bits);
  // Floats to unsigned integers in the same order, then turned round so that far comes first.
  const std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
  return std::uint64_t(~ascending) << 32 | (std::uint32_t(order) ^ 0x80000000u);
}

// Degrees about z, counter-clockwise. Most objects are not turned, or only about z.
float turnOf(const Quaternion& q) {
  if (q.x == 0 && q.y == 0) return q.z == 0 ? 0.f : 2.f * std::atan2(q.z, q.w) * (180.f / 3.14159265358979f);
  return q.rotationDegrees().z;
}

}  // namespace

struct Drawing::View {
  Vector3 eye;
  float originX, originY;  // output pixels (top-left origin) of the camera's position
  float k;                 // pixels per world unit
  float clipX0, clipY0, clipX1, clipY1;
  std::uint32_t layerMask;

  float toX(float wx) const { return originX + (wx - eye.x) * k; }
  float toY(float wy) const { return originY - (wy - eye.y) * k; }
  bool visible(float x, float y, float radius) const {
    return x + radius >= clipX0 && x - radius <= clipX1 && y + radius >= clipY0 && y - radius <= clipY1;
  }
};

Drawing::Drawing(Renderer* renderer) : renderer_(renderer) {}
Drawing::~Drawing() = default;

namespace {

// What the renderer draws into is the engine's screen; a renderer that could not tell its size
// leaves the screen as it was.
void sizeScreen(Screen& screen, const Renderer& renderer) {
  if (renderer.width() > 0 && renderer.height() > 0) screen.setSize(renderer.width(), renderer.height());
}

}  // namespace

void Drawing::added(Engine& engine) {
  screen_ = &engine.screen();
  if (renderer_) sizeScreen(*screen_, *renderer_);
}

void Drawing::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  if (renderer_ && screen_) sizeScreen(*screen_, *renderer_);
}

std::shared_ptr<Sprite> Drawing::particleDot() {
  static const std::shared_ptr<Sprite> dot = [] {
    constexpr int kSize = 32;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (std::size_t y = 0; y < kSize; ++y) {
      for (std::size_t x = 0; x < kSize; ++x) {
        const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Solid in the middle, fading over the outer third.
        const float a = std::clamp((1.f - d) * 3.f, 0.f, 1.f);
        pixels[y * kSize + x] = 0xFFFFFF00u | channel(a);
      }
    }
    auto s = Sprite::fromPixels(kSize, kSize, pixels.data(), "particle");
    s->setPixelsPerUnit(kSize);
    return s;
  }();
  return dot;
}

namespace {

// Scene objects of this engine whose component is not on its way out.
template <class T>
bool liveIn(const Engine& engine, const T& component) {
  return component.object().engine() == &engine && !component.isDestroying();
}

// The output pixels a camera draws into.
SDL_Rect clipOf(const Camera& camera, float outH) {
  const Camera::PixelRect pr = camera.pixelRect();
  const int x0 = int(std::lround(pr.x)), x1 = int(std::lround(pr.x + pr.w));
  const int y0 = int(std::lround(outH - (pr.y + pr.h))), y1 = int(std::lround(outH - pr.y));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Returns the number of pixels filled.
long long fill(Renderer& r, const std::vector<SDL_Rect>& pieces, Color c) {
  if (pieces.empty()) return 0;
  r.fill(pieces.data(), int(pieces.size()), {channel(c.r), channel(c.g), channel(c.b), 255}, false);
  long long pixels = 0;
  for (const SDL_Rect& p : pieces) pixels += static_cast<long long>(p.w) * p.h;
  return pixels;
}

std::size_t slotOf(const SceneObject* o, std::size_t mask) {
  return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(o)) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

void Drawing::advance(Engine& engine) {
  const Time& time = engine.time();
  // Indexed, not iterated: nothing here should make a component join or leave, but it would be
  // no crash if something did.
  const auto& letterboxes = DrawList<Letterbox>::of(engine);
  for (std::size_t i = 0; i < letterboxes.size(); ++i)
    if (Letterbox* l = letterboxes[i]; liveIn(engine, *l)) l->apply();
  const auto& animators = DrawList<Animator>::of(engine);
  for (std::size_t i = 0; i < animators.size(); ++i) {
    Animator* a = animators[i];
    if (liveIn(engine, *a))
      a->advance(a->updateMode == AnimatorUpdateMode::Unscaled ? time.realFrameTime() : time.frameTime());
  }
  const auto& systems = DrawList<ParticleSystem>::of(engine);
  for (std::size_t i = 0; i < systems.size(); ++i) {
    ParticleSystem* p = systems[i];
    if (p->enabled && liveIn(engine, *p)) p->simulate(p->useUnscaledTime ? time.realFrameTime() : time.frameTime());
  }
}

void Drawing::collect(Engine& engine) {
  items_.clear();
  const auto& sprites = DrawList<SpriteRenderer>::of(engine);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    SpriteRenderer* s = sprites[i];
    if (s->enabled && s->sprite && liveIn(engine, *s))
      items_.push_back({0, s->order, s->object().layer(), s, nullptr, -1, {}, {}, 0, 0, 0});
  }
  const auto& systems = DrawList<ParticleSystem>::of(engine);
  for (std::size_t i = 0; i < systems.size(); ++i) {
    ParticleSystem* p = systems[i];
    if (p->enabled && liveIn(engine, *p))
      items_.push_back({0, p->order, p->object().layer(), nullptr, p, -1, {}, {}, 0, 0, 0});
  }
}

void Drawing::collectPieces(Engine& engine) {
  pieces_.clear();
  depthDrawn_ = engine.system<DepthDrawn>();
  if (!depthDrawn_) return;
  depthDrawn_->listDepthDrawn(engine, *renderer_, pieces_);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const DepthDrawn::Piece& p = pieces_[i];
    items_.push_back({p.z, p.order, p.component->object().layer(), nullptr, nullptr, int(i), {}, {}, 0, 0, 0});
  }
}

const Component& Drawing::componentOf(const Item& it, const std::vector<DepthDrawn::Piece>& pieces) {
  if (it.sprite) return *it.sprite;
  if (it.particles) return *it.particles;
  return *pieces[std::size_t(it.piece)].component;
}

void Drawing::tint(SDL_Texture* texture, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint32_t rgba = std::uint32_t(r) << 24 | std::uint32_t(g) << 16 | std::uint32_t(b) << 8 | a;
  if (texture == tinted_ && rgba == tint_ && renderer_->texturesMade() == tintedAfter_) return;
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  tinted_ = texture;
  tint_ = rgba;
  tintedAfter_ = renderer_->texturesMade();
}

void Drawing::draw(Engine& engine) {
  stats_ = {};
  // Whatever drew since the last frame may have tinted the textures otherwise.
  tinted_ = nullptr;
  // What is drawn is chosen before the animators move, as a walk of the scene would have seen it.
  if (renderer_) collect(engine);
  advance(engine);
  if (!renderer_) return;
  renderer_->refreshSize();
  sizeScreen(engine.screen(), *renderer_);
  collectPieces(engine);

  for (Item& it : items_) {
    if (it.piece >= 0) continue;
    const Transform& t = it.sprite ? it.sprite->transform() : it.particles->transform();
    it.position = t.position();
    it.z = it.position.z;
    if (it.sprite) {
      it.scale = t.worldScale();
      it.angle = turnOf(t.rotation());
    }
  }
  stats_.items = int(items_.size() - pieces_.size());
  sortItems(engine);

  const std::vector<Camera*> cameras = Camera::drawingCameras(engine);
  fillScreen(engine, cameras);
  renderer_->setClip(nullptr);
}

void Drawing::sortItems(Engine& engine) {
  // Most frames draw the same items at the same depths as the frame before: its order is tried
  // first and kept when it is still sorted.
  auto byRank = [](const SortKey& a, const SortKey& b) { return a.rank < b.rank; };
  bool sorted = false;
  if (drawOrder_.size() == items_.size()) {
    for (SortKey& key : drawOrder_) key.rank = rankOf(items_[key.item].z, items_[key.item].order);
    sorted = std::is_sorted(drawOrder_.begin(), drawOrder_.end(), byRank);
  }
  if (!sorted) {
    drawOrder_.resize(items_.size());
    for (std::uint32_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = {rankOf(items_[i].z, items_[i].order), i};
    std::sort(drawOrder_.begin(), drawOrder_.end(), byRank);
  }
  const auto tie = std::adjacent_find(drawOrder_.begin(), drawOrder_.end(),
                                      [](const SortKey& a, const SortKey& b) { return a.rank == b.rank; });
  if (tie == drawOrder_.end()) return;

  // Items of the same depth and order draw in scene order.
  rankInScene(engine);
  auto inScene = [this](const SortKey& a, const SortKey& b) {
    const Item& x = items_[a.item];
    const Item& y = items_[b.item];
    return x.objectRank != y.objectRank ? x.objectRank < y.objectRank : x.componentRank < y.componentRank;
  };
  for (auto first = tie; first != drawOrder_.end();) {
    auto last = std::find_if(first, drawOrder_.end(), [&](const SortKey& k) { return k.rank != first->rank; });
    if (last - first > 1 && !std::is_sorted(first, last, inScene)) std::sort(first, last, inScene);
    first = last;
  }
}

void Drawing::rankInScene(Engine& engine) {
  bool fresh = false;
  if (!linksHold(engine)) {
    relink(engine);
    fresh = true;
  }
  for (Item& it : items_) {
    const Component* c = &componentOf(it, pieces_);
    const SceneObject& o = c->object();
    int link = linkOf(&o);
    if (link < 0 && !fresh) {
      // An object that had nothing to draw when the scene was last walked.
      relink(engine);
      fresh = true;
      link = linkOf(&o);
    }
    it.objectRank = link < 0 ? 0 : links_[std::size_t(link)].rank;
    const auto& parts = o.components();
    it.componentRank = 0;
    while (it.componentRank < parts.size() && parts[it.componentRank].get() != c) ++it.componentRank;
  }
}

bool Drawing::linksHold(Engine& engine) const {
  if (links_.empty()) return false;
  // Parents come first, so an object is looked into only once its own place has been found true.
  for (const Link& l : links_) {
    const auto& list = l.parent >= 0 ? links_[std::size_t(l.parent)].object->children()
                       : l.kept      ? engine.keptObjects()
                                     : engine.scene().roots();
    if (l.index >= list.size() || list[l.index].get() != l.object) return false;
  }
  return true;
}

int Drawing::linkOf(const SceneObject* o) const {
  if (linkKeys_.empty()) return -1;
  const std::size_t mask = linkKeys_.size() - 1;
  for (std::size_t at = slotOf(o, mask); linkKeys_[at]; at = (at + 1) & mask)
    if (linkKeys_[at] == o) return linkSlots_[at];
  return -1;
}

void Drawing::relink(Engine& engine) {
  std::size_t capacity = 16;
  while (capacity < items_.size() * 2) capacity *= 2;
  linkKeys_.assign(capacity, nullptr);
  linkSlots_.assign(capacity, -1);
  const std::size_t mask = capacity - 1;
  for (const Item& it : items_) {
    const SceneObject* o = &componentOf(it, pieces_).object();
    std::size_t at = slotOf(o, mask);
    while (linkKeys_[at] && linkKeys_[at] != o) at = (at + 1) & mask;
    linkKeys_[at] = o;
  }

  // Every object in scene order (kept objects first, then the scene's roots, depth first), noting
  // where the objects with items are.
  walked_.clear();
  auto walk = [&](auto& self, const SceneObject& o, int parent, std::uint32_t index, bool kept) -> void {
    const int me = int(walked_.size());
    walked_.push_back({&o, parent, index, std::uint32_t(me), kept});
    for (std::size_t at = slotOf(&o, mask); linkKeys_[at]; at = (at + 1) & mask) {
      if (linkKeys_[at] == &o) {
        linkSlots_[at] = me;
        break;
      }
    }
    const auto& children = o.children();
    for (std::uint32_t i = 0; i < children.size(); ++i) self(self, *children[i], me, i, kept);
  };
  const auto& kept = engine.keptObjects();
  for (std::uint32_t i = 0; i < kept.size(); ++i) walk(walk, *kept[i], -1, i, true);
  const auto& roots = engine.scene().roots();
  for (std::uint32_t i = 0; i < roots.size(); ++i) walk(walk, *roots[i], -1, i, false);

  // Only the objects with items and their ancestors are kept, renumbered in the same order.
  std::vector<int> renumbered(walked_.size(), -1);
  for (std::size_t at = 0; at < capacity; ++at)
    for (int w = linkSlots_[at]; w >= 0 && renumbered[std::size_t(w)] == -1; w = walked_[std::size_t(w)].parent)
      renumbered[std::size_t(w)] = -2;
  links_.clear();
  for (std::size_t w = 0; w < walked_.size(); ++w) {
    if (renumbered[w] == -1) continue;
    Link l = walked_[w];
    if (l.parent >= 0) l.parent = renumbered[std::size_t(l.parent)];
    renumbered[w] = int(links_.size());
    links_.push_back(l);
  }
  for (int& slot : linkSlots_)
    if (slot >= 0) slot = renumbered[std::size_t(slot)];
}

void Drawing::fillScreen(Engine& engine, const std::vector<Camera*>& cameras) {
  const float outH = float(renderer_->height());
  std::vector<SDL_Rect> clips;
  clips.reserve(cameras.size());
  for (Camera* c : cameras) clips.push_back(clipOf(*c, outH));
  // Each pixel is filled once: a camera's background goes only where no later camera fills its
  // own, and wherever no camera fills, the frame is black rather than what the last frame left.
  std::vector<SDL_Rect> pieces;
  auto uncovered = [&](const SDL_Rect& area, std::size_t from) {
    pieces.assign(1, area);
    for (std::size_t j = from; j < cameras.size() && !pieces.empty(); ++j)
      if (cameras[j]->clearsBackground) cutOut(pieces, clips[j]);
  };
  const SDL_Rect screen{0, 0, renderer_->width(), renderer_->height()};
  renderer_->setClip(nullptr);
  uncovered(screen, 0);
  stats_.filled += fill(*renderer_, pieces, {0, 0, 0, 1});
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    SDL_Rect shown;
    if (cameras[i]->clearsBackground && SDL_IntersectRect(&clips[i], &screen, &shown)) {
      uncovered(shown, i + 1);
    } else {
      pieces.clear();
    }
    drawCamera(engine, *cameras[i], clips[i], pieces);
  }
}

void Drawing::drawCamera(Engine& engine, Camera& camera, const SDL_Rect& clip,
                         const std::vector<SDL_Rect>& background) {
  const float outH = float(renderer_->height());
  if (clip.w == 0 || clip.h == 0) return;
  ++stats_.cameras;
  renderer_->setClip(&clip);
  stats_.filled += fill(*renderer_, background, camera.background);
  if (camera.layerMask == 0) return;

  const Camera::PixelRect pr = camera.pixelRect();
  View v;
  v.eye = camera.transform().position();
  v.k = pr.h / (2 * camera.viewHalfHeight());
  v.originX = pr.x + pr.w * 0.5f;
  v.originY = outH - (pr.y + pr.h * 0.5f);
  v.clipX0 = float(clip.x);
  v.clipY0 = float(clip.y);
  v.clipX1 = float(clip.x + clip.w);
  v.clipY1 = float(clip.y + clip.h);
  v.layerMask = std::uint32_t(camera.layerMask);
  // World canvases are placed through the main camera, so only its view shows them.
  const bool showsPieces = !pieces_.empty() && &camera == Camera::mainCamera();

  for (const SortKey& key : drawOrder_) {
    const Item& it = items_[key.item];
    if (it.layer < 0 || it.layer > 31 || (v.layerMask & (1u << it.layer)) == 0) continue;
    if (it.sprite) {
      drawSprite(v, it);
    } else if (it.particles) {
      drawParticles(v, it);
    } else if (showsPieces) {
      depthDrawn_->drawDepthDrawn(engine, *renderer_, pieces_[std::size_t(it.piece)]);
      ++stats_.pieces;
      tinted_ = nullptr;
      renderer_->setClip(&clip);
    }
  }
}

void Drawing::drawSprite(const View& v, const Item& it) {
  const SpriteRenderer& sr = *it.sprite;
  const Sprite& sprite = *sr.sprite;
  const std::uint8_t alpha = channel(sr.color.a);
  if (alpha == 0) return;

  const float sx = v.k * it.scale.x * (sr.flipX ? -1.f : 1.f);
  const float sy = v.k * it.scale.y * (sr.flipY ? -1.f : 1.f);
  const float px = v.toX(it.position.x), py = v.toY(it.position.y);

  const Vector2 size = sr.drawnSize();
  const Vector2 pv = sprite.pivot();
  const float ex = std::max(pv.x, 1 - pv.x) * size.x * std::fabs(sx);
  const float ey = std::max(pv.y, 1 - pv.y) * size.y * std::fabs(sy);
  if (!v.visible(px, py, std::sqrt(ex * ex + ey * ey))) {
    ++stats_.culled;
    return;
  }

  SDL_Texture* tex = renderer_->textureOf(sprite);
  if (!tex) return;
  tint(tex, channel(sr.color.r), channel(sr.color.g), channel(sr.color.b), alpha);
  ++stats_.sprites;
  if (sr.drawMode == DrawMode::Simple) {
    blit(*renderer_, tex, wholePicture(sprite, size), px, py, sx, sy, it.angle);
    return;
  }
  gPieces.clear();
  if (sr.drawMode == DrawMode::Tiled) {
    tiledPieces(sprite, size, gPieces);
  } else {
    slicedPieces(sprite, size, gPieces);
  }
  // A long tiled ground is mostly off the screen.
  const ClipBox view{v.clipX0, v.clipY0, v.clipX1, v.clipY1};
  for (const Piece& p : gPieces) blit(*renderer_, tex, p, px, py, sx, sy, it.angle, &view);
}

void Drawing::drawParticles(const View& v, const Item& it) {
  const ParticleSystem& ps = *it.particles;
  if (ps.particles().empty()) return;
  const std::shared_ptr<Sprite> picture = ps.sprite ? ps.sprite : particleDot();
  SDL_Texture* tex = renderer_->textureOf(*picture);
  if (!tex) return;
  const Sprite::Rect rc = picture->rect();
  const bool whole = wholePicture(*picture, {}).whole;
  const Vector2 ws = picture->worldSize();
  const float aspect = ws.y > 0 ? ws.x / ws.y : 1.f;
  const Vector3 origin = ps.worldSpace ? Vector3{} : it.position;
  for (const ParticleSystem::Particle& p : ps.particles()) {
    float a = p.color.a;
    if (ps.fadeOut) a *= 1.f - std::clamp(p.age / p.lifetime, 0.f, 1.f);
    const std::uint8_t alpha = channel(a);
    if (alpha == 0) continue;
    const Vector3 w = origin + p.position;
    const float px = v.toX(w.x), py = v.toY(w.y);
    const float hh = p.size * 0.5f, hw = hh * aspect;
    if (!v.visible(px, py, std::max(hw, hh) * v.k * 1.5f)) continue;
    tint(tex, channel(p.color.r), channel(p.color.g), channel(p.color.b), alpha);
    blit(*renderer_, tex, Piece{{rc.x, rc.y, rc.w, rc.h}, -hw, -hh, hw, hh, whole}, px, py, v.k, v.k, 0);
    ++stats_.particles;
  }
}

void Drawing::frameEnded(Engine& engine) {
  if (!renderer_) return;
  // Off screen nobody presents: finish the frame here so queued drawing never piles up.
  if (renderer_->isOffscreen()) renderer_->present();
  if (engine.time().frameCount() % 30 == 0) renderer_->collectGarbage();
}

}  // namespace bw
