#pragma once

#include <string_view>

#include "platform/ui/RawImage.h"

namespace bw {

// The raw image a prop (a bush, a rock) shows its picture in; it marks the image the prop works on.
class PropImage : public RawImage {
 public:
};

}  // namespace bw
