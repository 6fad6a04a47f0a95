#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/Resources.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextShaper.h"

namespace bw {

class Sprite;

// A text label: wrapped inside its rectangle (unless told not to), aligned in it, shaped for
// English, Tamil and Hindi. The font is chosen by the text's script when the given one lacks its
// letters (or by `language` when no font is given). The picture of the text is rendered at the
// canvas's pixel size and kept until the text, font, size, spacing, alignment or width changes;
// colour changes only tint it. A text beyond what a label lays out is cut, with one warning per label.
class Text : public Graphic {
 public:
  std::string text;
  FontName font;
  // Canvas units from one line to the next at line spacing 1, roughly.
  int fontSize = 40;
  Alignment alignment = Alignment::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;
  TextLanguage language = TextLanguage::Auto;

  void draw(UiPainter& painter, const UiDrawContext& context) override;

  // The rendered text at `pixelsPerUnit` screen pixels per canvas unit, wrapped to `width` canvas
  // units (0: unwrapped); null when there is nothing to show.
  std::shared_ptr<Sprite> rendered(float pixelsPerUnit, float width);
  // Width and height the text takes in canvas units, wrapped to its rectangle if it wraps.
  Vector2 preferredSize() const;
  // How many times the text was rendered anew.
  int renderCount() const { return renders_; }

  TextStyle style(float pixelsPerUnit) const;

  // Pixels the rendered pictures of all labels together may hold: a label at its own bounds is
  // large, and a scene of many would not fit in memory. A label that would go past it shows
  // nothing, with one warning naming the bound.
  static constexpr std::int64_t kMaxTextPixels = 32 * 1024 * 1024;
  static std::int64_t heldPixels() { return held_; }

  ~Text() override;

 private:
  struct Key {
    std::string text;
    std::string font;
    TextLanguage language = TextLanguage::Auto;
    int pixelSize = 0;
    int wrapWidth = 0;
    float lineSpacing = 0;
    Alignment alignment = Alignment::UpperLeft;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool cached_ = false;
  std::shared_ptr<Sprite> picture_;
  int renders_ = 0;
  bool cutReported_ = false;
  std::int64_t pixels_ = 0;  // of picture_, in held_
  static inline std::int64_t held_ = 0;
  // Said once until the labels hold less than half the bound again.
  static inline bool budgetReported_ = false;
};

}  // namespace bw
