#include "platform/ui/UiFixture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace bw::test {

// Reads the captured frame here, among the engine tests, so that game tests can use the fixture
// without seeing the drawing library.
int UiFixture::count(int x0, int y0, int x1, int y1, const std::function<bool(Color)>& keep) {
  auto frame = renderer_->capture();
  if (!frame) return -1;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(frame->h, y1); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(frame->pixels) +
                                                             (frame->h - 1 - y) * frame->pitch);
    for (int x = std::max(0, x0); x < std::min(frame->w, x1); ++x) {
      const std::uint32_t p = row[x];
      const Color c{float((p >> 16) & 0xFF) / 255.f, float((p >> 8) & 0xFF) / 255.f, float(p & 0xFF) / 255.f, 1};
      if (keep(c)) ++n;
    }
  }
  return n;
}

}  // namespace bw::test
