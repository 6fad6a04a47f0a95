/*
 * Draws a label as one tinted picture, kept between frames. draw asks rendered for the picture at
 * the canvas's pixel scale; rendered compares a key of what shapes the text and goes to TextShaper
 * only when it differs. The labels share one pixel count, held_, which each adds to when it
 * renders and gives back when it replaces its picture or is destroyed.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include <cmath>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace bw {

TextStyle Text::style(float pixelsPerUnit) const {
  TextStyle s;
  s.font = font.name;
  s.language = language;
  // A font size of 40 at 1.5 pixels per unit gives 60; the floor of 1 keeps a tiny scale from
  // rounding to 0.
  s.pixelSize = std::max(1, int(std::lround(float(fontSize) * pixelsPerUnit)));
  s.lineSpacing = lineSpacing;
  s.align = horizontalShare(alignment);
  return s;
}

Text::~Text() {
  held_ -= pixels_;
  if (held_ < kMaxTextPixels / 2) budgetReported_ = false;
}

std::shared_ptr<Sprite> Text::rendered(float pixelsPerUnit, float width) {
  const TextStyle s = style(pixelsPerUnit);
  // The width is compared in whole pixels: 100.2 and 100.4 units at scale 1 both give 100 and
  // reuse the picture.
  Key key{text,        s.font,   language, s.pixelSize, width > 0 ? int(std::lround(width * pixelsPerUnit)) : 0,
          lineSpacing, alignment};
  if (cached_ && key == key_) return picture_;
  key_ = std::move(key);
  // A null result is kept too, so the work is not repeated until the key changes.
  cached_ = true;
  picture_ = nullptr;
  // The old picture's pixels go back first, so a label is not charged for its old and new picture
  // at once.
  held_ -= pixels_;
  pixels_ = 0;
  if (held_ < kMaxTextPixels / 2) budgetReported_ = false;
  if (!text.empty()) {
    const TextLayout layout = TextShaper::layout(text, s, key_.wrapWidth);
    if (!layout.cut.empty() && !cutReported_) {
      Log::warning("Text \"" + object().name() + "\" is " + layout.cut + "; the rest of it is left out");
      cutReported_ = true;
    }
    // Multiplied in 64 bits. The bound is 33554432 pixels, so two pictures of 4096 by 4096 fill it
    // exactly and still pass.
    const std::int64_t pixels = std::int64_t(std::max(layout.width, 0)) * std::int64_t(std::max(layout.height, 0));
    if (held_ + pixels > kMaxTextPixels) {
      if (!budgetReported_)
        Log::warning("Text \"" + object().name() + "\" and others are not shown: its " + std::to_string(pixels) +
                     " pixels would take the labels' pictures past the " + std::to_string(kMaxTextPixels) +
                     " pixels they may hold together");
      budgetReported_ = true;
    } else {
      picture_ = TextShaper::render(layout, s);
      if (picture_) {
        pixels_ = pixels;
        held_ += pixels_;
      }
    }
  }
  ++renders_;
  return picture_;
}

// Lays the text out without rendering it, so neither the kept picture nor the pixel count changes;
// without a canvas one unit counts as one pixel.
Vector2 Text::preferredSize() const {
  const Canvas* c = UiLayout::canvasOf(object());
  const float ppu = c ? c->pixelsPerUnit() : 1.f;
  const float width = wrap ? UiLayout::size(object()).x : 0.f;
  const TextLayout l = TextShaper::layout(text, style(ppu), width > 0 ? int(std::lround(width * ppu)) : 0);
  return {float(l.width) / ppu, float(l.height) / ppu};
}

void Text::draw(UiPainter& painter, const UiDrawContext& ctx) {
  const Color c = drawnColor(ctx.alpha);
  if (c.a <= 0 || text.empty()) return;
  const float ppu = ctx.pixelsPerUnit > 0 ? ctx.pixelsPerUnit : 1.f;
  const std::shared_ptr<Sprite> picture = rendered(ppu, wrap ? ctx.rect.w : 0.f);
  if (!picture) return;
  const RectArea& r = ctx.rect;
  const float w = float(picture->width()) / ppu, h = float(picture->height()) / ppu;
  const float x = r.x + (r.w - w) * horizontalShare(alignment);
  // y runs upward and is the picture's bottom edge: in a rectangle from 0 to 100, a picture 40
  // high sits at 60 with share 0 and at 30 with share 0.5.
  const float y = r.yMax() - h - (r.h - h) * verticalShare(alignment);
  painter.image(ctx.frame, {x, y, w, h}, picture.get(), {}, c);
}

BW_COMPONENT(Text) {
  d.base<Graphic>();
  d.enumValues<Alignment>({{"upperLeft", Alignment::UpperLeft},
                           {"upperCenter", Alignment::UpperCenter},
                           {"upperRight", Alignment::UpperRight},
                           {"middleLeft", Alignment::MiddleLeft},
                           {"middleCenter", Alignment::MiddleCenter},
                           {"middleRight", Alignment::MiddleRight},
                           {"lowerLeft", Alignment::LowerLeft},
                           {"lowerCenter", Alignment::LowerCenter},
                           {"lowerRight", Alignment::LowerRight}});
  d.enumValues<TextLanguage>({{"auto", TextLanguage::Auto},
                              {"english", TextLanguage::English},
                              {"tamil", TextLanguage::Tamil},
                              {"hindi", TextLanguage::Hindi}});
  d.field("text", &Text::text);
  d.field("font", &Text::font);
  d.field("fontSize", &Text::fontSize).range(1, 1000);
  d.field("alignment", &Text::alignment);
  d.field("lineSpacing", &Text::lineSpacing).range(0, 100);
  d.field("wrap", &Text::wrap);
  d.field("language", &Text::language);
}

}  // namespace bw
