#pragma once

#include <filesystem>
#include <memory>

namespace bw {

// A picture baked from the game's art. Loads without a window; the renderer makes its texture
// when it first draws it.
class Sprite {
 public:
  // Null (with a warning) when the file cannot be read.
  static std::shared_ptr<Sprite> load(const std::filesystem::path& png);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace bw
