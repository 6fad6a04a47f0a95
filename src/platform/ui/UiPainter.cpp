/*
 * Draws rectangles and fans given in an object's own frame through the renderer, in output pixels.
 * A frame, taken from the object's transform and the canvas, maps local points to the output;
 * image and fan use it to place their corners and pushClip to find its bounds. Upright pictures go
 * out as pixel-aligned copies, the rest as textured triangles. Clips form a stack whose top is
 * what the renderer currently has set, so each pushClip needs its popClip.
 */
#include "platform/ui/UiPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace bw {

namespace {

// Largest off-axis drift per local unit that still counts as straight: across 1000 units it stays
// under a tenth of a pixel.
constexpr float kAligned = 1e-4f;

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Color sdlColor(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Whole pixels, so that a picture drawn at its own size copies straight and pieces meet without seams.
void snap(float& start, float& length) {
  // Rounds both edges, not the length. Start 10.4 and length 5.2 end at 15.6, giving 10 to 16; a
  // neighbour starting at 15.6 begins at 16 too.
  const float end = std::round(start + length);
  start = std::round(start);
  length = end - start;
}

const Sprite& white() {
  static const std::shared_ptr<Sprite> s = Sprite::solid(4, 4, Color::white(), "ui-white");
  return *s;
}

}  // namespace

// A half turn or a mirrored frame passes and is handled by flipping; a quarter turn does not and
// goes to the triangles.
bool UiFrame::axisAligned() const { return std::fabs(ax.y) < kAligned && std::fabs(ay.x) < kAligned; }

UiPainter::UiPainter(Renderer& renderer) : renderer_(renderer) {}

// Lifts the clip even if some pushes were never popped, so it does not cut what the renderer draws
// next.
UiPainter::~UiPainter() { renderer_.setClip(nullptr); }

bool UiPainter::frameOf(const Canvas& canvas, const SceneObject& object, UiFrame& frame) const {
  // Maps the origin and one unit along each axis; the differences carry scale, rotation and the
  // canvas's own mapping together. Screen y runs up and output y down, hence the negated y: with a
  // height of 720, screen y 700 becomes 20.
  const Transform& t = object.transform();
  Vector2 o, x, y;
  if (!canvas.toScreen(t.localToWorld({0, 0, 0}), o) || !canvas.toScreen(t.localToWorld({1, 0, 0}), x) ||
      !canvas.toScreen(t.localToWorld({0, 1, 0}), y))
    return false;
  const float h = float(renderer_.height());
  frame.origin = {o.x, h - o.y};
  frame.ax = {x.x - o.x, -(x.y - o.y)};
  frame.ay = {y.x - o.x, -(y.y - o.y)};
  return true;
}

SDL_Texture* UiPainter::textureFor(const Sprite* sprite, UvBox& uv, float& texW, float& texH, int& srcX, int& srcY,
                                   int& srcW, int& srcH) {
  const Sprite& s = sprite ? *sprite : white();
  // Stays in the middle of the white picture, away from its edges, whatever coordinates the caller
  // gave. The outputs are only filled in when a texture is returned.
  if (!sprite) uv = {0.25f, 0.25f, 0.75f, 0.75f};
  SDL_Texture* tex = renderer_.textureOf(s);
  if (!tex) return nullptr;
  const Sprite::Rect rc = s.rect();
  texW = float(s.pictureWidth());
  texH = float(s.pictureHeight());
  srcX = rc.x;
  srcY = rc.y;
  srcW = rc.w;
  srcH = rc.h;
  return tex;
}

void UiPainter::image(const UiFrame& f, const RectArea& rect, const Sprite* sprite, UvBox uv, Color color) {
  if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
  float texW, texH;
  int sx, sy, sw, sh;
  const SDL_Color c = sdlColor(color);
  if (!sprite && f.axisAligned()) {
    // Plain colour: a blended fill, the cheapest way to cover the screen with a dim.
    const Vector2 a = f.map({rect.x, rect.y}), b = f.map({rect.xMax(), rect.yMax()});
    SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    snap(dst.x, dst.w);
    snap(dst.y, dst.h);
    if (dst.w <= 0 || dst.h <= 0) return;
    // Blending is asked for only when the colour is not fully opaque.
    renderer_.fill(dst, {c.r, c.g, c.b, c.a}, c.a != 255);
    ++drawn_;
    return;
  }
  SDL_Texture* tex = textureFor(sprite, uv, texW, texH, sx, sy, sw, sh);
  if (!tex || sw <= 0 || sh <= 0) return;

  if (f.axisAligned()) {
    const Vector2 a = f.map({rect.x, rect.y}), b = f.map({rect.xMax(), rect.yMax()});
    SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    snap(dst.x, dst.w);
    snap(dst.y, dst.h);
    if (dst.w <= 0 || dst.h <= 0) return;
    // A source rectangle needs its lower edge first, so reversed coordinates are sorted here and
    // the reversal is left to the flip flags.
    const float uMin = std::min(uv.u0, uv.u1), uMax = std::max(uv.u0, uv.u1);
    const float vMin = std::min(uv.v0, uv.v1), vMax = std::max(uv.v0, uv.v1);
    const int x0 = int(std::lround(float(sx) + uMin * float(sw))), x1 = int(std::lround(float(sx) + uMax * float(sw)));
    // v counts up from the bottom while picture rows count down from the top. For a source 100
    // rows high, v from 0.75 to 1 picks rows 0 to 25 of it.
    const int y0 = int(std::lround(float(sy) + (1 - vMax) * float(sh)));
    const int y1 = int(std::lround(float(sy) + (1 - vMin) * float(sh)));
    // A slice thinner than a pixel still takes one, so it stretches that pixel rather than having
    // an empty source.
    const SDL_Rect src{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    // A mirrored frame and reversed coordinates cancel out, so only one of the two alone flips the
    // picture.
    const bool flipX = (f.ax.x < 0) != (uv.u0 > uv.u1);
    // Local y runs up and output y down, so an upright frame has ay.y < 0.
    const bool flipY = (f.ay.y > 0) != (uv.v0 > uv.v1);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    renderer_.copy(tex, &src, dst, 0, nullptr, flip);
    ++drawn_;
    return;
  }

  // Turned or sheared: two textured triangles.
  auto vertex = [&](float lx, float ly, float u, float v) {
    const Vector2 p = f.map({lx, ly});
    return SDL_Vertex{{p.x, p.y}, c, {(float(sx) + u * float(sw)) / texW, (float(sy) + (1 - v) * float(sh)) / texH}};
  };
  // Bottom-left, top-left, top-right, bottom-right; the two triangles share the diagonal from the
  // first to the third.
  const SDL_Vertex v[4] = {vertex(rect.x, rect.y, uv.u0, uv.v0), vertex(rect.x, rect.yMax(), uv.u0, uv.v1),
                           vertex(rect.xMax(), rect.yMax(), uv.u1, uv.v1), vertex(rect.xMax(), rect.y, uv.u1, uv.v0)};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  // The vertices carry the tint here, so the modulation an earlier straight copy may have left on
  // the shared texture is set back to neutral.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  renderer_.geometry(tex, v, 4, idx, 6);
  ++drawn_;
}

void UiPainter::fan(const UiFrame& f, Vector2 centre, const std::vector<Vector2>& ring, const RectArea& area,
                    const Sprite* sprite, UvBox uv, Color color) {
  // Two ring points are the least that make a triangle with the centre. The area check also keeps
  // the divisions below from dividing by zero.
  if (ring.size() < 2 || area.w <= 0 || area.h <= 0 || color.a <= 0) return;
  float texW, texH;
  int sx, sy, sw, sh;
  SDL_Texture* tex = textureFor(sprite, uv, texW, texH, sx, sy, sw, sh);
  if (!tex) return;
  const SDL_Color c = sdlColor(color);
  auto vertex = [&](Vector2 lp) {
    // Texture coordinates follow a point's place within the area, not its place in the ring, so a
    // partly filled shape shows that part of the picture undistorted.
    const float fu = (lp.x - area.x) / area.w, fv = (lp.y - area.y) / area.h;
    const float u = uv.u0 + (uv.u1 - uv.u0) * fu, v = uv.v0 + (uv.v1 - uv.v0) * fv;
    const Vector2 p = f.map(lp);
    return SDL_Vertex{{p.x, p.y}, c, {(float(sx) + u * float(sw)) / texW, (float(sy) + (1 - v) * float(sh)) / texH}};
  };
  std::vector<SDL_Vertex> vs;
  vs.reserve(ring.size() + 1);
  vs.push_back(vertex(centre));
  for (Vector2 p : ring) vs.push_back(vertex(p));
  std::vector<int> idx;
  idx.reserve((ring.size() - 1) * 3);
  // The ring is not closed: 5 points give 4 triangles and 12 indices. A full turn needs its first
  // point repeated at the end.
  for (int i = 1; i + 1 < int(vs.size()); ++i) {
    idx.push_back(0);
    idx.push_back(i);
    idx.push_back(i + 1);
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  renderer_.geometry(tex, vs.data(), int(vs.size()), idx.data(), int(idx.size()));
  ++drawn_;
}

bool UiPainter::pushClip(const UiFrame& f, const RectArea& rect) {
  const Vector2 p[4] = {f.map({rect.x, rect.y}), f.map({rect.x, rect.yMax()}), f.map({rect.xMax(), rect.yMax()}),
                        f.map({rect.xMax(), rect.y})};
  // The clip is an upright box, so a turned rectangle clips to its bounds, which are larger than
  // itself.
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vector2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  Clip c{int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1))};
  if (!clips_.empty()) {
    const Clip& o = clips_.back();
    // Each entry is already cut by those below it, so the top alone is enough: 0 to 100 with 50 to
    // 150 inside leaves 50 to 100.
    c = {std::max(c.x0, o.x0), std::max(c.y0, o.y0), std::min(c.x1, o.x1), std::min(c.y1, o.y1)};
  }
  // Pushed even when nothing is left visible, so the caller has to pop after a false result as
  // well.
  clips_.push_back(c);
  applyClip();
  return c.x1 > c.x0 && c.y1 > c.y0;
}

void UiPainter::popClip() {
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void UiPainter::applyClip() {
  if (clips_.empty()) {
    renderer_.setClip(nullptr);
    return;
  }
  const Clip& c = clips_.back();
  // Clips that do not overlap have their ends reversed; the size is held at zero instead of going
  // negative.
  const SDL_Rect r{c.x0, c.y0, std::max(0, c.x1 - c.x0), std::max(0, c.y1 - c.y0)};
  renderer_.setClip(&r);
}

}  // namespace bw
