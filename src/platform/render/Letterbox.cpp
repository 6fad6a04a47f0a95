/*
 * Keeps the object's camera at the wanted ratio while active, releases it on deactivation, and
 * shapes the separate bar camera on each apply.
 */
#include "platform/render/Letterbox.h"

#include "platform/content/ComponentTypes.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

Letterbox::~Letterbox() { DrawList<Letterbox>::all().leave(*this); }

void Letterbox::activationChanged(bool active) {
  active_ = active;
  // active_ is set first because apply() reads it before it constrains the view.
  if (active) {
    DrawList<Letterbox>::all().join(*this);
    apply();
  } else {
    DrawList<Letterbox>::all().leave(*this);
    if (Camera* c = object().getComponent<Camera>()) c->keepAspect(0);
  }
}

void Letterbox::setBorderCamera(Camera* camera) {
  borderCamera = Ref<Camera>(camera);
  apply();
}

void Letterbox::apply() {
  Camera* view = object().getComponent<Camera>();
  if (view && active_) view->keepAspect(targetAspect);
  Camera* border = borderCamera.get();
  // With the same camera in both roles, the lines below would empty the view's own layer mask.
  if (!border || border == view) return;
  border->setRect({0, 0, 1, 1});
  border->keepAspect(0);
  border->background = barColor;
  border->clearsBackground = true;
  border->layerMask = 0;
  border->main = false;
  // An order already lower is kept; with view 0 and border 3 the border becomes -1.
  if (view && border->drawOrder >= view->drawOrder) border->drawOrder = view->drawOrder - 1;
}

BW_COMPONENT(Letterbox) {
  d.field("targetAspect", &Letterbox::targetAspect).range(0.01, 100);
  d.field("barColor", &Letterbox::barColor);
  d.field("borderCamera", &Letterbox::borderCamera);
}

}  // namespace bw
