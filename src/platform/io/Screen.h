#pragma once

#include <cstdint>

namespace bw {

// Size of what an engine draws into, in pixels: the window's drawable area, or the off-screen
// picture of a headless run. Each engine has its own (`engine.screen()`); until a window or a
// headless renderer sets it, it is the game's reference size of 1080 x 1920.
class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  void setSize(int width, int height);
  // Grows by one whenever the size changes, so cached layouts can tell they are stale.
  std::uint32_t version() const { return version_; }

  static constexpr int kReferenceWidth = 1080;
  static constexpr int kReferenceHeight = 1920;

 private:
  int width_ = kReferenceWidth;
  int height_ = kReferenceHeight;
  std::uint32_t version_ = 0;
};

}  // namespace bw
