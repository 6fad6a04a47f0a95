#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector3.h"

struct SDL_FPoint;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace bw {

class Picture;
class Sprite;

// A colour in bytes, as drawing takes it.
struct Color8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// How a window draws. Auto takes the graphics card where there is one, and SDL's own software
// renderer where the graphics driver would itself draw in software (llvmpipe and its kind), which
// costs several times less there.
enum class RendererChoice { Auto, Software, Gpu };

// What the game draws into: a window's renderer, or an off-screen picture drawn in software (a
// headless run, tests, benchmarks). Makes and keeps a texture for each picture it draws.
class Renderer {
 public:
  // Off-screen picture of this size in pixels; needs no display. Null with `error` set on failure.
  static std::unique_ptr<Renderer> offscreen(int width, int height, std::string& error);
  // For a window: accelerated (with vsync when asked) when the system has it, software otherwise
  // or when asked for. The choice is logged once, with its reason.
  static std::unique_ptr<Renderer> forWindow(SDL_Window* window, bool vsync, std::string& error,
                                             RendererChoice choice = RendererChoice::Auto);
  // "auto", "software" or "gpu"; anything else is Auto.
  static RendererChoice choiceNamed(std::string_view name);
  // The mark of an OpenGL driver that draws on the processor ("llvmpipe") found in the driver's
  // renderer string; empty for a graphics card's.
  static std::string_view softwareGlIn(std::string_view glRenderer);
  // Whether a device folder ("/dev") offers a graphics card to draw with: a DRM node or NVIDIA's
  // control device. Without one an OpenGL driver could only draw on the processor, and opening
  // it to find that out costs a good part of the start and tens of megabytes.
  static bool hasGraphicsDevice(const std::filesystem::path& devices);

  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  // Output size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  bool isSoftware() const { return software_; }
  bool hasVsync() const { return vsync_; }
  bool isOffscreen() const { return target_ != nullptr; }
  // Re-reads the output size (after the window changed); the drawing hands it to its engine's screen.
  void refreshSize();

  // The texture of a sprite's picture, made on first use; null if it cannot be made. Once the
  // texture holds them, a picture read from a file lets go of its own pixels.
  SDL_Texture* textureOf(const Sprite& sprite);
  // Drops textures whose pictures no longer exist.
  void collectGarbage();
  // Forgets every texture (the device that held them was lost); they are made again on use.
  void dropTextures();
  std::size_t textureCount() const { return textures_.size(); }
  // Counts the textures made so far: a new one may sit where a dropped one was.
  std::uint64_t texturesMade() const { return texturesMade_; }

  // Copies `src` of a texture made by textureOf (null: all of it) onto `dst`, turned `angle`
  // degrees clockwise about `centre` (null: dst's middle) and mirrored by `flip` (SDL_RendererFlip
  // bits), with the texture's colour and alpha modulation. Drawing in software, a copy that lands
  // on the same pixels frame after frame at another size, turned or mirrored is kept made up that
  // way, so it draws as a straight copy, which costs several times less than resampling.
  void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle = 0,
            const SDL_FPoint* centre = nullptr, int flip = 0);
  // Pictures kept made up at the size (turn, mirroring) they are drawn at, and their pixels.
  std::size_t madeUpCount() const;
  std::size_t madeUpPixels() const { return madeUpPixels_; }
  // Whether copy keeps made-up pictures (on by default for a software renderer).
  void keepMadeUp(bool on);
  // Drawing in software, a picture with see-through parts drawn at its own size and untinted is
  // copied from runs along its rows kept when its texture is made: see-through runs are skipped,
  // opaque ones copied, only the rest blended, to the same bits as SDL's blend. On by default where
  // a check at the start finds SDL's blend to be ours; textures made while off have no runs.
  void drawRuns(bool on) { runsOn_ = on; }
  bool drawsRuns() const { return ownBlits_ && runsOn_; }
  // Drawing in software, what a fill puts where later drawing replaces every pixel (a camera's
  // background under an opaque ground) is left out (on by default).
  void leaveOutCovered(bool on) { leaveOutCovered_ = on; }
  // Pixels filled (backgrounds, dims) in the frames drawn so far.
  std::uint64_t pixelsFilled() const { return pixelsFilled_; }

  // What is drawn goes through these calls, which note it down; it is drawn when the frame is
  // shown (or read back). A frame that notes down the same drawing as the one on the screen, with
  // the same pictures, is not drawn or shown again: a still screen costs almost nothing.
  // Narrows drawing to `clip` (null: the whole output).
  void setClip(const SDL_Rect* clip);
  // Fills rectangles with a colour, blended by its alpha when `blend` (else replacing what is there).
  void fill(const SDL_Rect* rects, int count, Color8 color, bool blend);
  void fill(const SDL_FRect& rect, Color8 color, bool blend);
  // Triangles of a texture (null: plain colour) with colours at their corners.
  void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                int indexCount);
  void clear(Color color);
  // Draws what was noted down and shows it, unless it is the picture already shown.
  void present();
  // Draws what was noted down so far, as the next present would.
  void flush();
  // The next frame is drawn and shown whatever it holds (the window's pixels were lost or changed).
  void invalidate() { shownValid_ = false; }
  // Whether still frames are left as they are (on by default).
  void keepStill(bool on);
  // Frames presented so far, and those of them that showed the picture already there.
  std::uint64_t framesPresented() const { return frame_; }
  std::uint64_t framesKeptStill() const { return keptStill_; }

  // The current frame's pixels as a new ARGB8888 surface; null on failure.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> capture();
  // Writes the current frame to a PNG file; false (with a warning) on failure.
  bool screenshot(const std::filesystem::path& png);
  // Colour of one pixel of the current frame, in screen pixels from the bottom-left.
  Color pixel(int x, int y);

 private:
  Renderer() = default;
  void setupTextures();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // off-screen only
  int width_ = 0;
  int height_ = 0;
  bool software_ = false;
  bool vsync_ = false;
  bool presented_ = false;

  struct Texture {
    std::weak_ptr<Picture> picture;
    SDL_Texture* texture = nullptr;
  };
  std::unordered_map<const Picture*, Texture> textures_;
  // The texture asked for last: runs of the same picture skip the lookup.
  void remember(const Picture* key, const Texture& t);
  void forgetLast();
  const Picture* lastKey_ = nullptr;
  std::weak_ptr<Picture> lastPicture_;
  SDL_Texture* lastTexture_ = nullptr;
  std::uint64_t texturesMade_ = 0;

  // A texture's copy made up at one size, turn and mirroring.
  struct MadeUpKey {
    SDL_Texture* source;
    int sx, sy, sw, sh;  // sw < 0: the whole texture
    int w, h;
    float angle;
    int flip;
    bool operator==(const MadeUpKey&) const = default;
  };
  struct MadeUpHash {
    std::size_t operator()(const MadeUpKey& k) const;
  };
  struct MadeUp {
    SDL_Texture* texture = nullptr;  // null until asked for on a second frame
    std::uint64_t lastFrame = 0;
    int offsetX = 0, offsetY = 0;  // of the made-up picture from dst's whole-pixel corner
    int w = 0, h = 0;
  };
  std::unordered_map<MadeUpKey, MadeUp, MadeUpHash> madeUp_;
  std::size_t madeUpPixels_ = 0;
  bool keepMadeUp_ = false;
  std::uint64_t frame_ = 0;

  // Drawing noted down for the frame.
  enum class Op : std::uint8_t { Clip, Fill, Copy, Geometry, Clear };
  struct Command {
    Op op;
    bool hasSrc, hasCentre, hasClip, blend;
    std::uint8_t r, g, b, a;
    int flip;
    SDL_Texture* texture;
    std::uint64_t serial;  // of the texture: a new one may sit where an old one was
    int src[4];
    float dst[4];
    float centre[2];
    double angle;
    int first, count, firstIndex, indexCount;  // rectangles, or vertices and indices, in the pools
  };
  std::vector<Command> commands_;
  std::vector<int> rects_;          // four per rectangle
  std::vector<unsigned char> vertices_;  // SDL_Vertex bytes
  std::vector<int> indices_;
  std::uint64_t frameHash_ = 0;     // of everything noted down since the last present
  bool drewSincePresent_ = false;   // some of it was drawn already (read back)
  std::uint64_t shownHash_ = 0;
  bool shownValid_ = false;
  int shownWidth_ = 0, shownHeight_ = 0;
  bool keepStill_ = true;
  std::uint64_t keptStill_ = 0;
  std::uint64_t serials_ = 0;
  std::vector<SDL_Texture*> retired_;  // destroyed once nothing noted down can use them
  void note(Command& c);
  // Leaves out what fills put where later drawing replaces every pixel.
  void skipCovered();
  // The pixels (within `clip`) a command replaces whatever they held; false when it blends or may
  // leave some as they were.
  bool covering(const Command& c, const SDL_Rect* clip, SDL_Rect& out) const;
  std::vector<SDL_Rect> coverPieces_;
  // A picture with see-through parts kept along its rows, for drawing in software: see-through
  // runs are skipped, opaque runs copied, only the rest blended.
  struct Runs {
    int w = 0, h = 0;
    std::vector<std::uint32_t> data;  // per run: kind and length, then the pixels of a drawn run
    std::vector<std::uint32_t> rows;  // where each row starts in data
  };
  std::unordered_map<SDL_Texture*, Runs> runs_;
  bool ownBlits_ = false;  // our blend gives SDL's to the bit, into a frame of this layout
  bool runsOn_ = true;
  bool leaveOutCovered_ = true;
  std::uint64_t pixelsFilled_ = 0;
  bool runClipped_ = false;
  int runClip_[4] = {0, 0, 0, 0};  // x, y, w, h
  static bool blendsAsSdl();
  void makeRuns(SDL_Texture* t, const std::uint32_t* pixels, int w, int h, int pitchPixels);
  bool blitRuns(const Runs& runs, const Command& c);
  void destroyTexture(SDL_Texture* t);
  void run(const Command& c);
  void retire(SDL_Texture* t);
  void destroyRetired();
  void forgetNoted();
  std::uint64_t serialOf(SDL_Texture* t) const;
  // Whether the frame is drawn in four bytes a pixel without alpha (as a desktop window's is).
  bool frameIsRgb() const;
  void giveSerial(SDL_Texture* t, bool opaque);
  static bool opaque(SDL_Surface* pixels);
  void plainCopy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
                 int flip);
  SDL_Texture* makeUp(const MadeUpKey& key, const SDL_Rect* src, const SDL_FRect& dst, const SDL_FPoint* centre,
                      MadeUp& into);
  bool convertsEachPixel(SDL_Texture* texture) const;
  void dropMadeUp(SDL_Texture* source);
  // Drops the resized copies `gone(key, copy)` picks, their textures and their share of the budget.
  template <class Pred>
  void eraseMadeUpIf(Pred gone);
  void dropAllMadeUp();
};

}  // namespace bw
