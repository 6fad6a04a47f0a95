#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace bw {

class Sprite;

// The part of a texture a raw image shows, as fractions of the texture from its bottom-left.
// Beyond 0..1 the texture repeats: a height of 8 shows it eight times over.
struct UvRect {
  float x = 0, y = 0, w = 1, h = 1;
  bool operator==(const UvRect&) const = default;
};

// A texture drawn in the object's rectangle through a UV rectangle; scrolling grounds move or
// stretch the UV rectangle instead of the picture.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Sprite> texture;
  UvRect uvRect;

  void draw(UiPainter& painter, const UiDrawContext& context) override;

};

}  // namespace bw
