/*
 * Keeps both sides at least 1 and counts only real changes of size.
 */
#include "platform/io/Screen.h"

namespace bw {

void Screen::setSize(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++version_;
}

}  // namespace bw
