#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"

namespace bw {

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isDestroying() const { return destroying_ || (owner_ && owner_->isDestroying()); }

}  // namespace bw
