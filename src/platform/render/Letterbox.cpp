/*
 * Fits the camera on its own object to a kept aspect and sets a second camera to paint what is
 * left over. Activation joins the engine's draw list and runs apply, which sets both cameras;
 * deactivation leaves the list and gives the first camera its size back. gameArea goes through the
 * same list to find where the game is drawn.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Letterbox::~Letterbox() { DrawList<Letterbox>::leaveItsList(*this); }

void Letterbox::activationChanged(bool active) {
  active_ = active;
  if (active) {
    DrawList<Letterbox>::of(*object().engine()).join(*this);
    apply();
  } else {
    DrawList<Letterbox>::of(*object().engine()).leave(*this);
    if (Camera* c = object().component<Camera>()) {
      c->keepAspect(0);
      // The size goes back only while the camera still has the one set here; a size given by
      // someone else since stands.
      if (authoredSize_ > 0 && c->orthographicSize == setSize_) c->orthographicSize = authoredSize_;
    }
    authoredSize_ = setSize_ = -1;
  }
}

void Letterbox::setBorderCamera(Camera* camera) {
  borderCamera = Ref<Camera>(camera);
  apply();
}

float Letterbox::shownAspect(float screenAspect) const {
  if (!tallViews_ || !(screenAspect > 0) || screenAspect >= targetAspect) return targetAspect;
  // With a target of 0.5625, a screen of 0.5 keeps 0.5 and one of 0.4 gets 0.45. The inner min
  // keeps a target below 0.45 from being widened.
  return std::max(screenAspect, std::min(kTallestAspect, targetAspect));
}

void Letterbox::apply() {
  Camera* view = object().component<Camera>();
  if (view && active_) {
    // Scaling starts from the authored size, not from the last result, so repeated runs do not
    // compound: 5 shown at 0.45 for a target of 0.5625 becomes 6.25 and stays there.
    if (authoredSize_ < 0 || view->orthographicSize != setSize_) authoredSize_ = view->orthographicSize;
    const ViewportRect r = view->authoredRect();
    const Screen& screen = object().engine()->screen();
    const float sw = float(screen.width()) * r.w, sh = float(screen.height()) * r.h;
    const float shown = shownAspect(sh > 0 ? sw / sh : 0);
    view->keepAspect(shown);
    // The same width of the world on a taller view: the half height grows as the aspect narrows.
    setSize_ = authoredSize_ * targetAspect / shown;
    view->orthographicSize = setSize_;
  }
  Camera* border = borderCamera.get();
  if (!border || border == view) return;
  border->setRect({0, 0, 1, 1});
  border->keepAspect(0);
  border->background = barColor;
  border->clearsBackground = true;
  border->layerMask = 0;
  border->main = false;
  // An order already below the view's is kept; an equal one, such as 3 and 3, becomes 2.
  if (view && border->drawOrder >= view->drawOrder) border->drawOrder = view->drawOrder - 1;
}

Camera::PixelRect Letterbox::gameArea(Engine* engine) {
  if (!engine) return {0, 0, float(Screen::kReferenceWidth), float(Screen::kReferenceHeight)};
  const auto& all = DrawList<Letterbox>::of(*engine);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Letterbox* l = all[i];
    if (l->isDestroying()) continue;
    const Camera* view = l->object().component<Camera>();
    if (view && view->enabled && view->object().isActiveInTree()) return view->pixelRect();
  }
  return {0, 0, float(engine->screen().width()), float(engine->screen().height())};
}

BW_COMPONENT(Letterbox) {
  d.field("targetAspect", &Letterbox::targetAspect).range(0.01, 100);
  d.field("barColor", &Letterbox::barColor);
  d.field("borderCamera", &Letterbox::borderCamera);
}

}  // namespace bw
