/*
 * Runs the stored recipe afresh on each call, or returns null without one.
 */
#include "platform/scene/ObjectTemplate.h"

#include "platform/scene/SceneObject.h"

namespace bw {

std::unique_ptr<SceneObject> ObjectTemplate::build() const { return build_ ? build_() : nullptr; }

}  // namespace bw
