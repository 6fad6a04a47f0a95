/*
 * Draws a sprite, or a plain colour without one, in the ways its type selects. Drawing first
 * settles the colour and the rectangle, then hands both to the painter as one quad, a grid of
 * nine, repeated tiles, a cut quad or a fan. Sizes taken from the sprite's pixels pass through one
 * scale, so borders and tiles agree. Radial fills get their fan's outline from a static function
 * that depends on its arguments alone.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/describe/ComponentTypes.h"
#include "platform/render/Sprite.h"

namespace bw {

namespace {

// Tiling a large rectangle with a tiny sprite must not stall a frame.
constexpr int kMaxTiles = 4096;
constexpr float kReferencePixelsPerUnit = 100.f;

float radians(float deg) { return deg * std::numbers::pi_v<float> / 180.f; }

// Where a ray from a point inside (or on the edge of) the rectangle leaves it.
Vector2 exitPoint(const RectArea& r, Vector2 c, float angleDeg) {
  // Each side the ray heads for gives a travel distance, and the nearest one wins. A direction
  // component close to zero is skipped, as dividing by it would blow up. From the middle of a 4 by
  // 2 rectangle, angle 0 leaves after 2 units.
  const float dx = std::cos(radians(angleDeg)), dy = std::sin(radians(angleDeg));
  float t = std::numeric_limits<float>::max();
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
  // With no side to reach, or one already behind the point, the point itself is the answer.
  if (t == std::numeric_limits<float>::max() || t < 0) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

// A sprite with 50 pixels per unit gives 2, so its pictures come out twice as large.
float Image::unitsPerPixel() const { return sprite ? kReferencePixelsPerUnit / sprite->pixelsPerUnit() : 1.f; }

RectArea Image::pictureRect(const RectArea& rect) const {
  // Empty sizes leave here, before the divisions below.
  if (!preserveAspect || !sprite || sprite->width() <= 0 || sprite->height() <= 0 || rect.w <= 0 || rect.h <= 0)
    return rect;
  const float aspect = float(sprite->width()) / float(sprite->height());
  RectArea r = rect;
  // The pivot stays where it is: x = -pivot.x * w, so the share of the slack on each side follows it.
  const float px = rect.w > 0 ? -rect.x / rect.w : 0.5f, py = rect.h > 0 ? -rect.y / rect.h : 0.5f;
  // The rectangle is too wide for the picture, so the width shrinks. A square sprite in 200 by 100
  // with a centred pivot (x = -100) becomes 100 wide and starts at -50.
  if (rect.w / rect.h > aspect) {
    r.w = rect.h * aspect;
    r.x += (rect.w - r.w) * px;
  } else {
    r.h = rect.w / aspect;
    r.y += (rect.h - r.h) * py;
  }
  return r;
}

void Image::draw(UiPainter& painter, const UiDrawContext& ctx) {
  const Color c = drawnColor(ctx.alpha);
  if (c.a <= 0) return;
  // The fit comes before the choice of type, so slicing, tiling and filling all work inside the
  // fitted rectangle.
  const RectArea rect = pictureRect(ctx.rect);
  switch (type) {
    case ImageType::Simple:
      painter.image(ctx.frame, rect, sprite.get(), {}, c);
      break;
    case ImageType::Sliced:
      drawSliced(painter, ctx, rect, c);
      break;
    case ImageType::Tiled:
      drawTiled(painter, ctx, rect, c);
      break;
    case ImageType::Filled:
      drawFilled(painter, ctx, rect, c);
      break;
  }
}

void Image::drawSliced(UiPainter& painter, const UiDrawContext& ctx, const RectArea& r, Color c) {
  const Sprite::Border b = sprite ? sprite->border() : Sprite::Border{};
  // Without borders there is nothing to keep at its size, so the picture is simply stretched.
  if (!sprite || b.left + b.right + b.top + b.bottom <= 0) {
    painter.image(ctx.frame, r, sprite.get(), {}, c);
    return;
  }
  const float k = unitsPerPixel();
  float l = float(b.left) * k, rt = float(b.right) * k, bt = float(b.bottom) * k, t = float(b.top) * k;
  Sprite::fitBorders(l, rt, r.w);
  Sprite::fitBorders(bt, t, r.h);
  const float w = float(sprite->width()), h = float(sprite->height());
  const float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
  const float ys[4] = {r.y, r.y + bt, r.yMax() - t, r.yMax()};
  // Texture cuts come from the border's own pixels, not from the fitted sizes above. Borders of 10
  // on a sprite 40 wide cut at 0.25 and 0.75.
  const float us[4] = {0, float(b.left) / w, 1 - float(b.right) / w, 1};
  const float vs[4] = {0, float(b.bottom) / h, 1 - float(b.top) / h, 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      painter.image(ctx.frame, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]}, sprite.get(),
                    {us[col], vs[row], us[col + 1], vs[row + 1]}, c);
}

void Image::drawTiled(UiPainter& painter, const UiDrawContext& ctx, const RectArea& r, Color c) {
  if (!sprite) {
    painter.image(ctx.frame, r, nullptr, {}, c);
    return;
  }
  const float k = unitsPerPixel();
  const float tw = float(sprite->width()) * k, th = float(sprite->height()) * k;
  // A step of zero would keep the loops below from advancing.
  if (tw <= 0 || th <= 0) return;
  int tiles = 0;
  // The small margin keeps rounding from adding a sliver of a tile at the far edge.
  for (float y = r.y; y < r.yMax() - 1e-4f; y += th) {
    const float h = std::min(th, r.yMax() - y);
    for (float x = r.x; x < r.xMax() - 1e-4f; x += tw) {
      // Past the limit the rest of the rectangle stays undrawn.
      if (++tiles > kMaxTiles) return;
      // The last tile is cut, not squeezed: width 100 with tiles of 40 gives 40, 40 and 20, the
      // last showing u from 0 to 0.5.
      const float w = std::min(tw, r.xMax() - x);
      painter.image(ctx.frame, {x, y, w, h}, sprite.get(), {0, 0, w / tw, h / th}, c);
    }
  }
}

std::vector<Vector2> Image::radialOutline(const RectArea& r, FillMethod method, int origin, float amount,
                                          bool clockwise, Vector2& centre) {
  std::vector<Vector2> ring;
  amount = std::clamp(amount, 0.f, 1.f);
  // `centre` is not written on this path, so it means something only when the ring has points.
  if (amount <= 0 || r.w <= 0 || r.h <= 0) return ring;
  // Wraps any origin into 0..3, negative ones too: 5 becomes 1 and -1 becomes 3.
  origin = ((origin % 4) + 4) % 4;
  float range = 360, inward = 0;
  switch (method) {
    case FillMethod::Radial90: {
      const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
      // Angles are in degrees, counterclockwise from the right; these point from each corner into
      // the rectangle.
      const float toward[4] = {45, -45, -135, 135};
      centre = corners[origin];
      inward = toward[origin];
      range = 90;
      break;
    }
    case FillMethod::Radial180: {
      const Vector2 mids[4] = {
          {r.x + r.w / 2, r.y}, {r.x, r.y + r.h / 2}, {r.x + r.w / 2, r.yMax()}, {r.xMax(), r.y + r.h / 2}};
      const float toward[4] = {90, 0, -90, 180};
      centre = mids[origin];
      inward = toward[origin];
      range = 180;
      break;
    }
    default: {
      // Radial360 starts pointing at its origin's side.
      const float toward[4] = {-90, 0, 90, 180};
      centre = {r.x + r.w / 2, r.y + r.h / 2};
      // The half turn added here is cancelled by the half range taken off below, so the sweep
      // starts at the origin's side in both directions.
      inward = toward[origin] + 180;
      range = 360;
      break;
    }
  }
  // Clockwise turns the angle down (y is up); the sweep starts half a range away from the inward
  // direction on the side it turns from.
  const float dir = clockwise ? -1.f : 1.f;
  // Radial90 from the bottom-left, clockwise: inward 45 and dir -1 start at 90, straight up. An
  // amount of 0.5 then sweeps 45 degrees, to the diagonal.
  const float start = inward - dir * range / 2;
  const float sweep = range * amount;
  ring.push_back(exitPoint(r, centre, start));
  struct Corner {
    float along;
    Vector2 p;
  };
  std::vector<Corner> passed;
  const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  for (const Vector2& p : corners) {
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    // A corner that is the centre itself has no direction.
    if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) continue;
    const float a = std::atan2(dy, dx) * 180.f / std::numbers::pi_v<float>;
    // Degrees turned from the start to reach this corner, in the direction of the sweep, brought
    // into 0..360.
    float along = std::fmod((a - start) * dir, 360.f);
    if (along < 0) along += 360;
    // Corners at either end of the sweep are left out, since the exit points already stand there.
    if (along > 1e-3f && along < sweep - 1e-3f) passed.push_back({along, p});
  }
  // The corners were visited in a fixed order, but the outline must follow the sweep.
  std::sort(passed.begin(), passed.end(), [](const Corner& a, const Corner& b) { return a.along < b.along; });
  for (const Corner& c : passed) ring.push_back(c.p);
  ring.push_back(exitPoint(r, centre, start + dir * sweep));
  return ring;
}

void Image::drawFilled(UiPainter& painter, const UiDrawContext& ctx, const RectArea& r, Color c) {
  const float f = std::clamp(fillAmount, 0.f, 1.f);
  if (f <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      const bool fromRight = fillOrigin == 1;
      // Rectangle and texture are cut by the same share, so the picture is not squeezed: a quarter
      // of 200 from the right is the last 50 units with u from 0.75 to 1.
      const RectArea part{fromRight ? r.xMax() - r.w * f : r.x, r.y, r.w * f, r.h};
      painter.image(ctx.frame, part, sprite.get(), fromRight ? UvBox{1 - f, 0, 1, 1} : UvBox{0, 0, f, 1}, c);
      return;
    }
    case FillMethod::Vertical: {
      const bool fromTop = fillOrigin == 1;
      const RectArea part{r.x, fromTop ? r.yMax() - r.h * f : r.y, r.w, r.h * f};
      painter.image(ctx.frame, part, sprite.get(), fromTop ? UvBox{0, 1 - f, 1, 1} : UvBox{0, 0, 1, f}, c);
      return;
    }
    default:
      break;
  }
  // A full radial fill is the whole picture, so one quad does without an outline.
  if (f >= 1) {
    painter.image(ctx.frame, r, sprite.get(), {}, c);
    return;
  }
  Vector2 centre;
  const std::vector<Vector2> ring = radialOutline(r, fillMethod, fillOrigin, f, fillClockwise, centre);
  painter.fan(ctx.frame, centre, ring, r, sprite.get(), {}, c);
}

BW_COMPONENT(Image) {
  d.base<Graphic>();
  d.enumValues<ImageType>({{"simple", ImageType::Simple},
                           {"sliced", ImageType::Sliced},
                           {"tiled", ImageType::Tiled},
                           {"filled", ImageType::Filled}});
  d.enumValues<FillMethod>({{"horizontal", FillMethod::Horizontal},
                            {"vertical", FillMethod::Vertical},
                            {"radial90", FillMethod::Radial90},
                            {"radial180", FillMethod::Radial180},
                            {"radial360", FillMethod::Radial360}});
  d.field("sprite", &Image::sprite);
  d.field("imageType", &Image::type);  // "type" names the component in a file
  d.field("fillMethod", &Image::fillMethod);
  // Horizontal and vertical fills tell only 1 from the rest; the radial ones use all four.
  d.field("fillOrigin", &Image::fillOrigin).range(0, 3);
  d.field("fillAmount", &Image::fillAmount).range(0, 1);
  d.field("fillClockwise", &Image::fillClockwise);
  d.field("preserveAspect", &Image::preserveAspect);
}

}  // namespace bw
