#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/io/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/Harness.h"

namespace bw::test {

// A headless engine drawing into a small off-screen picture through one main camera at the origin.
// With orthographic size 1 and a square picture of 200 pixels, one world unit is 100 pixels.
class DrawFixture {
 public:
  explicit DrawFixture(int w = 200, int h = 200, float orthoSize = 1.f) {
    std::string error;
    renderer_ = Renderer::offscreen(w, h, error);
    EXPECT_NE(renderer_, nullptr) << error;
    auto drawing = std::make_unique<Drawing>(renderer_.get());
    drawing_ = drawing.get();
    h_.engine().addSystem(std::move(drawing));
    SceneObject& camObj = h_.make("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 0, -10});
    camera_ = &camObj.addComponent<Camera>();
    camera_->orthographicSize = orthoSize;
    camera_->background = {0, 0, 0, 1};
  }

  Harness& h() { return h_; }
  Renderer& renderer() { return *renderer_; }
  Drawing& drawing() { return *drawing_; }
  Camera& camera() { return *camera_; }

  SpriteRenderer& sprite(const std::string& name, std::shared_ptr<Sprite> s, Vector3 pos,
                         SceneObject* parent = nullptr) {
    SceneObject& o = h_.make(name, parent);
    o.transform().setPosition(pos);
    auto& r = o.addComponent<SpriteRenderer>();
    r.sprite = std::move(s);
    return r;
  }

  // Colour of the frame where a world point lands.
  Color at(Vector3 world) {
    Vector3 s = camera_->worldToScreen(world);
    return renderer_->pixel(int(s.x), int(s.y));
  }
  // Steps one frame, then the colour at the world's origin.
  Color nextFrameAtOrigin() {
    h_.step();
    return at({0, 0, 0});
  }

 private:
  Harness h_;
  std::unique_ptr<Renderer> renderer_;
  Drawing* drawing_ = nullptr;
  Camera* camera_ = nullptr;
};

inline bool near(Color a, Color b, float tol = 2.f / 255.f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string str(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace bw::test
