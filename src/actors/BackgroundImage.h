#pragma once

#include <string_view>

#include "platform/ui/RawImage.h"

namespace bw {

// The raw image a tiled ground repeats its texture in. It draws like any raw image; the type only
// tells the ground which image is its own.
class BackgroundImage : public RawImage {
 public:
};

}  // namespace bw
