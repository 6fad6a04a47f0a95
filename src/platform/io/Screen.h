#pragma once

#include <cstdint>

namespace bw {

// Size of what the game draws into, in pixels: the window's drawable area, or the off-screen
// picture of a headless run. Until a window or a headless renderer sets it, the game's reference
// size of 1080 x 1920.
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void setSize(int width, int height);
  // Back to the reference size, as before any window or headless renderer set one.
  static void reset() { setSize(kReferenceWidth, kReferenceHeight); }
  // Grows by one whenever the size changes, so cached layouts can tell they are stale.
  static std::uint32_t version() { return version_; }

  static constexpr int kReferenceWidth = 1080;
  static constexpr int kReferenceHeight = 1920;

 private:
  static inline int width_ = kReferenceWidth;
  static inline int height_ = kReferenceHeight;
  static inline std::uint32_t version_ = 0;
};

}  // namespace bw
