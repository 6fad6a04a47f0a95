#include "platform/ui/RawImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/describe/ComponentTypes.h"

namespace bw {

namespace {

// A repeat showing a sliver of the texture per pixel costs more than it shows.
constexpr int kMaxCells = 4096;

struct Span {
  float t0, t1;  // where on the rectangle, as fractions of it
  float u0, u1;  // which part of one repeat of the texture
};

// Cuts the texture range [a, a + len] at whole repeats.
std::vector<Span> spans(float a, float len) {
  std::vector<Span> out;
  if (len == 0 || !std::isfinite(a) || !std::isfinite(len)) return out;
  const float lo = std::min(a, a + len), hi = std::max(a, a + len);
  for (float cell = std::floor(lo); cell < hi && int(out.size()) < kMaxCells; cell += 1) {
    const float s = std::max(lo, cell), e = std::min(hi, cell + 1);
    if (e - s <= 1e-6f) continue;
    Span sp{(s - a) / len, (e - a) / len, s - cell, e - cell};
    if (sp.t0 > sp.t1) {
      std::swap(sp.t0, sp.t1);
      std::swap(sp.u0, sp.u1);
    }
    out.push_back(sp);
  }
  return out;
}

}  // namespace

void RawImage::draw(UiPainter& painter, const UiDrawContext& ctx) {
  const Color c = drawnColor(ctx.alpha);
  const RectArea& r = ctx.rect;
  if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
  if (!texture) {
    painter.image(ctx.frame, r, nullptr, {}, c);
    return;
  }
  const std::vector<Span> xs = spans(uvRect.x, uvRect.w), ys = spans(uvRect.y, uvRect.h);
  if (xs.size() * ys.size() > std::size_t(kMaxCells)) return;
  for (const Span& y : ys)
    for (const Span& x : xs)
      painter.image(ctx.frame, {r.x + r.w * x.t0, r.y + r.h * y.t0, r.w * (x.t1 - x.t0), r.h * (y.t1 - y.t0)},
                    texture.get(), {x.u0, y.u0, x.u1, y.u1}, c);
}

BW_RECORD(UvRect) {
  d.field("x", &UvRect::x);
  d.field("y", &UvRect::y);
  d.field("w", &UvRect::w);
  d.field("h", &UvRect::h);
}

BW_COMPONENT(RawImage) {
  d.base<Graphic>();
  d.field("texture", &RawImage::texture);
  d.field("uvRect", &RawImage::uvRect);
}

}  // namespace bw
