#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw::test {

// A headless engine with a screen of the given size, the game's fonts, and (when asked) an
// off-screen picture that the world and the canvases draw into.
class UiFixture {
 public:
  explicit UiFixture(int w = 1080, int h = 1920, bool draws = false) {
    h_.engine().resources().setRoots({BW_CONTENT_DIR});
    h_.engine().screen().setSize(w, h);
    if (draws) {
      std::string error;
      renderer_ = Renderer::offscreen(w, h, error);
      EXPECT_NE(renderer_, nullptr) << error;
      h_.engine().addSystem(std::make_unique<Drawing>(renderer_.get()));
    }
  }
  ~UiFixture() { Input::releaseAll(); }

  Harness& h() { return h_; }
  Engine& engine() { return h_.engine(); }
  Renderer& renderer() { return *renderer_; }

  Canvas& canvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    SceneObject& o = h_.make(name);
    auto& c = o.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
  }

  // A UI object: anchors, pivot, anchored position and size in canvas units.
  SceneObject& ui(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size,
                  Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = h_.make(name, &parent);
    UiRect& r = o.makeRect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
  }
  SceneObject& ui(const std::string& name, Canvas& parent, Vector2 pos, Vector2 size) {
    return ui(name, parent.object(), pos, size);
  }

  Image& image(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size, Color color = Color::white()) {
    SceneObject& o = ui(name, parent, pos, size);
    auto& img = o.addComponent<Image>();
    img.color = color;
    return img;
  }

  // A button over a plain image; each click adds one to `clicks`.
  Button& button(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size, int& clicks) {
    Image& img = image(name, parent, pos, size);
    auto& b = img.object().addComponent<Button>();
    b.onClick.listen([&clicks](const ActionValue&) { ++clicks; });
    return b;
  }

  // One frame with the finger down at a screen point (pixels from the bottom-left), or lifted.
  void down(Vector2 at) {
    h_.touch(at);
    h_.step();
  }
  void up() {
    h_.release();
    h_.step();
  }
  void tap(Vector2 at) {
    down(at);
    up();
  }
  // Presses at the first point, moves through the others a frame each, and lifts.
  void stroke(const std::vector<Vector2>& path) {
    for (const Vector2& p : path) down(p);
    up();
  }

  Color pixel(int x, int y) { return renderer_->pixel(x, y); }

  // Pixels of the frame in a rectangle (screen pixels from the bottom-left) that satisfy `keep`.
  int count(int x0, int y0, int x1, int y1, const std::function<bool(Color)>& keep);
  int countAll(const std::function<bool(Color)>& keep) {
    return count(0, 0, h_.engine().screen().width(), h_.engine().screen().height(), keep);
  }

  static bool bright(Color c) { return c.r + c.g + c.b > 1.5f; }
  static bool lit(Color c) { return c.r + c.g + c.b > 0.05f; }

 private:
  Harness h_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace bw::test
