#include "platform/render/Drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/loop/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {

namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A rectangle of a picture placed in the object's own frame: world units from the pivot, y up.
struct Piece {
  SDL_Rect src;
  float x0, y0, x1, y1;
};

// Tiling a large area with a tiny sprite must not stall a frame.
constexpr int kMaxPieces = 4096;

// Whole pixels: a picture drawn at its own size then copies straight instead of being resampled
// (software renderers cut fractions off), and tiles meet without seams.
void snap(float& start, float& length) {
  const float whole = std::round(length);
  if (std::fabs(length - whole) < 1e-3f) {
    start = std::round(start);
    length = whole;
    return;
  }
  const float end = std::round(start + length);
  start = std::round(start);
  length = end - start;
}

// sx, sy: pixels per local unit, negative when mirrored; angle in degrees counter-clockwise.
void blit(SDL_Renderer* r, SDL_Texture* t, const Piece& p, float px, float py, float sx, float sy, float angle) {
  const float ax = p.x0 * sx, bx = p.x1 * sx;
  const float ay = p.y0 * sy, by = p.y1 * sy;
  SDL_FRect dst{px + std::min(ax, bx), py - std::max(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
  snap(dst.x, dst.w);
  snap(dst.y, dst.h);
  if (dst.w <= 0 || dst.h <= 0) return;
  const int flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
  if (angle == 0 && flip == 0) {
    SDL_RenderCopyF(r, t, &p.src, &dst);
    return;
  }
  const SDL_FPoint centre{px - dst.x, py - dst.y};
  // SDL turns clockwise on a y-down screen; the world turns counter-clockwise with y up.
  SDL_RenderCopyExF(r, t, &p.src, &dst, -double(angle), &centre, SDL_RendererFlip(flip));
}

void simplePiece(const Sprite& s, Vector2 size, std::vector<Piece>& out) {
  const Vector2 pv = s.pivot();
  const Sprite::Rect rc = s.rect();
  out.push_back({{rc.x, rc.y, rc.w, rc.h}, -pv.x * size.x, -pv.y * size.y, (1 - pv.x) * size.x, (1 - pv.y) * size.y});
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
    simplePiece(s, size, out);
    return;
  }
  const Vector2 pv = s.pivot();
  const float ppu = s.pixelsPerUnit();
  float l = float(b.left) / ppu, r = float(b.right) / ppu, bt = float(b.bottom) / ppu, t = float(b.top) / ppu;
  // Borders wider than the drawn size shrink together.
  if (l + r > size.x && l + r > 0) {
    const float f = size.x / (l + r);
    l *= f;
    r *= f;
  }
  if (bt + t > size.y && bt + t > 0) {
    const float f = size.y / (bt + t);
    bt *= f;
    t *= f;
  }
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
  return q.eulerAngles().z;
}

}  // namespace

struct Drawing::View {
  SDL_Renderer* sdl;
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

std::shared_ptr<Sprite> Drawing::particleDot() {
  static const std::shared_ptr<Sprite> dot = [] {
    constexpr int kSize = 32;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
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

void Drawing::collect(Engine& engine) {
  items_.clear();
  animators_.clear();
  engine.visitAll(false, [&](const SceneObject& o) {
    for (const auto& c : o.components()) {
      Component* comp = c.get();
      if (comp->isDestroying()) continue;
      if (auto* s = dynamic_cast<SpriteRenderer*>(comp)) {
        if (s->enabled && s->sprite) items_.push_back({0, s->order, o.layer(), s, nullptr, {}, {}, 0});
      } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
        if (p->enabled) items_.push_back({0, p->order, o.layer(), nullptr, p, {}, {}, 0});
      } else if (auto* a = dynamic_cast<Animator*>(comp)) {
        animators_.push_back(a);
      } else if (auto* l = dynamic_cast<Letterbox*>(comp)) {
        l->apply();
      }
    }
    return true;
  });
}

void Drawing::draw(Engine& engine) {
  stats_ = {};
  collect(engine);

  const Time& time = engine.time();
  for (Animator* a : animators_)
    a->advance(a->updateMode == AnimatorUpdateMode::Unscaled ? time.realFrameTime() : time.frameTime());
  for (Item& it : items_)
    if (it.particles)
      it.particles->simulate(it.particles->useUnscaledTime ? time.realFrameTime() : time.frameTime());

  if (!renderer_) return;
  renderer_->refreshSize();

  for (Item& it : items_) {
    const Transform& t = it.sprite ? it.sprite->transform() : it.particles->transform();
    it.position = t.position();
    it.z = it.position.z;
    if (it.sprite) {
      it.scale = t.lossyScale();
      it.angle = turnOf(t.rotation());
    }
  }
  // Items were collected in scene order, so their index breaks the remaining ties and the sorted
  // order is unique. Most frames draw the same items at the same depths as the frame before: its
  // order is tried first and kept when it is still sorted.
  auto before = [](const SortKey& a, const SortKey& b) { return a.rank != b.rank ? a.rank < b.rank : a.item < b.item; };
  bool sorted = false;
  if (drawOrder_.size() == items_.size()) {
    for (SortKey& key : drawOrder_) key.rank = rankOf(items_[key.item].z, items_[key.item].order);
    sorted = std::is_sorted(drawOrder_.begin(), drawOrder_.end(), before);
  }
  if (!sorted) {
    drawOrder_.resize(items_.size());
    for (std::uint32_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = {rankOf(items_[i].z, items_[i].order), i};
    if (!std::is_sorted(drawOrder_.begin(), drawOrder_.end(), before))
      std::sort(drawOrder_.begin(), drawOrder_.end(), before);
  }

  const std::vector<Camera*> cameras = Camera::drawingCameras();
  const bool firstCoversScreen =
      !cameras.empty() && cameras.front()->clearsBackground && cameras.front()->rect() == ViewportRect{0, 0, 1, 1};
  // Wherever no camera draws, the frame is black rather than what the last frame left there.
  if (!firstCoversScreen) renderer_->clear({0, 0, 0, 1});
  for (Camera* c : cameras) drawCamera(*c);
  SDL_RenderSetClipRect(renderer_->sdl(), nullptr);
}

void Drawing::drawCamera(Camera& camera) {
  SDL_Renderer* r = renderer_->sdl();
  const float outH = float(renderer_->height());
  const Camera::PixelRect pr = camera.pixelRect();
  const int x0 = int(std::lround(pr.x)), x1 = int(std::lround(pr.x + pr.w));
  const int y0 = int(std::lround(outH - (pr.y + pr.h))), y1 = int(std::lround(outH - pr.y));
  const SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (clip.w == 0 || clip.h == 0) return;
  ++stats_.cameras;
  SDL_RenderSetClipRect(r, &clip);
  if (camera.clearsBackground) {
    const Color& bg = camera.background;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    SDL_RenderFillRect(r, &clip);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  }
  if (camera.layerMask == 0) return;

  View v;
  v.sdl = r;
  v.eye = camera.transform().position();
  v.k = pr.h / (2 * camera.viewHalfHeight());
  v.originX = pr.x + pr.w * 0.5f;
  v.originY = outH - (pr.y + pr.h * 0.5f);
  v.clipX0 = float(clip.x);
  v.clipY0 = float(clip.y);
  v.clipX1 = float(clip.x + clip.w);
  v.clipY1 = float(clip.y + clip.h);
  v.layerMask = std::uint32_t(camera.layerMask);

  for (const SortKey& key : drawOrder_) {
    const Item& it = items_[key.item];
    if (it.layer < 0 || it.layer > 31 || (v.layerMask & (1u << it.layer)) == 0) continue;
    if (it.sprite) {
      drawSprite(v, it);
    } else {
      drawParticles(v, it);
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
  SDL_SetTextureColorMod(tex, channel(sr.color.r), channel(sr.color.g), channel(sr.color.b));
  SDL_SetTextureAlphaMod(tex, alpha);

  gPieces.clear();
  switch (sr.drawMode) {
    case DrawMode::Simple:
      simplePiece(sprite, size, gPieces);
      break;
    case DrawMode::Tiled:
      tiledPieces(sprite, size, gPieces);
      break;
    case DrawMode::Sliced:
      slicedPieces(sprite, size, gPieces);
      break;
  }
  for (const Piece& p : gPieces) blit(v.sdl, tex, p, px, py, sx, sy, it.angle);
  ++stats_.sprites;
}

void Drawing::drawParticles(const View& v, const Item& it) {
  const ParticleSystem& ps = *it.particles;
  if (ps.particles().empty()) return;
  const std::shared_ptr<Sprite> picture = ps.sprite ? ps.sprite : particleDot();
  SDL_Texture* tex = renderer_->textureOf(*picture);
  if (!tex) return;
  const Sprite::Rect rc = picture->rect();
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
    SDL_SetTextureColorMod(tex, channel(p.color.r), channel(p.color.g), channel(p.color.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    blit(v.sdl, tex, Piece{{rc.x, rc.y, rc.w, rc.h}, -hw, -hh, hw, hh}, px, py, v.k, v.k, 0);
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
