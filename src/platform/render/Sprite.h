#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/math/Vector3.h"

struct SDL_Surface;

namespace bw {

class Picture;

// A picture baked from the game's art. Loads without a window and reads only the file's header;
// the pixels are read when the renderer first makes its texture. Several sprites may share one
// picture, each showing a rectangle of it.
class Sprite {
 public:
  // Pixels of a sprite's rectangle, in the picture's own coordinates (origin top-left).
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
  };
  // Borders of a sliced sprite, in pixels: they keep their size while the middle stretches.
  struct Border {
    int left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Border&) const = default;
  };

  static constexpr float kDefaultPixelsPerUnit = 100.f;

  // Null (with a warning) when the file cannot be opened or is not a PNG picture.
  static std::shared_ptr<Sprite> load(const std::filesystem::path& png);
  // The picture is copied; the caller keeps its surface.
  static std::shared_ptr<Sprite> fromSurface(const SDL_Surface* surface, std::string name = "surface");
  // Pixels as 0xRRGGBBAA, row by row from the top.
  static std::shared_ptr<Sprite> fromPixels(int width, int height, const std::uint32_t* rgba,
                                            std::string name = "pixels");
  static std::shared_ptr<Sprite> solid(int width, int height, Color color, std::string name = "solid");
  // Shown in place of a picture the game asked for but could not read: a magenta and black
  // checkerboard one world unit across. One shared instance.
  static std::shared_ptr<Sprite> placeholder();

  // Another sprite showing `rect` of the same picture, with its own pivot.
  std::shared_ptr<Sprite> region(Rect rect, Vector2 pivot = {0.5f, 0.5f}) const;

  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // Size of the sprite's rectangle in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  bool isPlaceholder() const { return placeholder_; }

  float pixelsPerUnit() const { return pixelsPerUnit_; }
  void setPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu > 0 ? ppu : kDefaultPixelsPerUnit; }
  // Point the sprite is placed and turned by, as a fraction of its size from the bottom-left.
  Vector2 pivot() const { return pivot_; }
  void setPivot(Vector2 p) { pivot_ = p; }
  Border border() const { return border_; }
  void setBorder(Border b) { border_ = b; }
  // Two opposite borders of a sliced drawing, in drawn units: when together they are wider than
  // the drawn span they shrink together, keeping their proportion.
  static void fitBorders(float& first, float& second, float span);
  // Size in world units at scale 1.
  Vector2 worldSize() const {
    return {static_cast<float>(width_) / pixelsPerUnit_, static_cast<float>(height_) / pixelsPerUnit_};
  }

  Rect rect() const { return rect_; }
  // Size of the whole picture in pixels.
  int pictureWidth() const;
  int pictureHeight() const;
  // The whole picture's pixels (ARGB8888), shared by every region of it; read from the file when
  // they are not in memory, and valid until the renderer next makes the picture's texture.
  SDL_Surface* surface() const;
  const std::shared_ptr<Picture>& picture() const { return picture_; }

 private:
  struct Key {};

 public:
  Sprite(Key, std::shared_ptr<Picture> picture, Rect rect, std::string name);

 private:
  static std::shared_ptr<Sprite> adopt(SDL_Surface* converted, std::string name);

  std::shared_ptr<Picture> picture_;
  Rect rect_;
  int width_ = 0;
  int height_ = 0;
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  Vector2 pivot_{0.5f, 0.5f};
  Border border_;
  std::string name_;
  bool placeholder_ = false;
};

}  // namespace bw
