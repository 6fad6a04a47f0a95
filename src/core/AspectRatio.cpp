#include "core/AspectRatio.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void AspectRatio::onFirstFrame() {
  Camera* camera = object().component<Camera>();
  if (camera == nullptr) {
    Log::warning("AspectRatio on \"" + object().name() + "\" has no camera to fit");
    return;
  }
  // A letterboxed camera keeps its own 9:16 frame with bars around it; there is nothing to fit.
  if (camera->keptAspect() > 0) return;
  const float screenAspect = float(engine().screen().width()) / float(engine().screen().height());
  const float q = screenAspect / targetAspect;
  if (q < 1.f) camera->orthographicSize /= q;
}

BW_COMPONENT(AspectRatio) { d.base<Behaviour>(); }

}  // namespace bw
