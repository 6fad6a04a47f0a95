#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"

namespace bw {

class Sprite;

enum class ImageType {
  Simple,  // the picture stretched over the rectangle
  Sliced,  // stretched, with the sprite's borders kept at their size
  Tiled,   // repeated at its own size from the bottom-left
  Filled,  // a part of the picture, by fillAmount
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite drawn in the object's rectangle (a plain colour without one). Filled images show the
// fillAmount part of the picture: horizontally from the left (origin 0) or right (1); vertically
// from the bottom (0) or top (1); radially around a corner (Radial90: origin 0 bottom-left, 1
// top-left, 2 top-right, 3 bottom-right), an edge's middle (Radial180: 0 bottom, 1 left, 2 top,
// 3 right) or the centre (Radial360: starting at 0 bottom, 1 right, 2 top, 3 left), clockwise or not.
class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  // Keeps the picture's width to height, fitting it inside the rectangle (placed by the pivot).
  bool preserveAspect = false;

  void draw(UiPainter& painter, const UiDrawContext& context) override;

  // The part of the rectangle the picture covers once its aspect is kept.
  RectArea pictureRect(const RectArea& rect) const;
  // Canvas units per pixel of the sprite: one at the reference 100 pixels per unit.
  float unitsPerPixel() const;

  // The outline of a radial fill in the rectangle: a fan around `centre`; empty when nothing shows.
  static std::vector<Vector2> radialOutline(const RectArea& rect, FillMethod method, int origin, float amount,
                                            bool clockwise, Vector2& centre);


 private:
  void drawSliced(UiPainter& painter, const UiDrawContext& context, const RectArea& rect, Color c);
  void drawTiled(UiPainter& painter, const UiDrawContext& context, const RectArea& rect, Color c);
  void drawFilled(UiPainter& painter, const UiDrawContext& context, const RectArea& rect, Color c);
};

}  // namespace bw
