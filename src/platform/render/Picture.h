#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;

namespace bw {

// The pixels behind one or more sprites. A picture baked into a file knows its size from the
// file's header and reads its pixels only when something first needs them (its texture, mostly),
// so pictures that are never shown — other languages, panels never opened — cost next to nothing.
// Once a texture holds the pixels the picture can let go of them; it reads the file again if they
// are asked for later (a lost graphics device, a look at the pixels).
class Picture {
 public:
  // Larger pictures are refused: no texture could hold them on the phones we aim at.
  static constexpr int kMaxSide = 8192;

  // The size from the PNG file's header, the pixels left unread. Null with `problem` set when the
  // file cannot be opened, is not a PNG, or is larger than kMaxSide.
  static std::shared_ptr<Picture> fromFile(const std::filesystem::path& png, std::string& problem);
  // Takes an ARGB8888 surface; a picture made in code keeps its pixels for good.
  static std::shared_ptr<Picture> adopt(SDL_Surface* argb);

  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The ARGB8888 pixels, read from the file first when they are not in memory; valid until
  // releasePixels. A file that no longer decodes warns once and shows the placeholder's
  // checkerboard at the picture's size.
  SDL_Surface* pixels();
  bool hasPixels() const { return surface_ != nullptr; }
  bool fromFile() const { return !file_.empty(); }
  // How many times the pixels were read from the file.
  int reads() const { return reads_; }
  // Frees the pixels of a picture that can read them again; one made in code keeps them.
  void releasePixels();

 private:
  struct Key {};

 public:
  Picture(Key, std::filesystem::path file, int width, int height, SDL_Surface* surface);

 private:
  SDL_Surface* decode();

  std::filesystem::path file_;
  int width_ = 0;
  int height_ = 0;
  SDL_Surface* surface_ = nullptr;
  int reads_ = 0;
  bool warned_ = false;
};

}  // namespace bw
