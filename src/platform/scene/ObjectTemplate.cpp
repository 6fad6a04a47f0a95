/*
 * Builds trees through the stored recipe; without a tag reader, tag() builds a whole copy to read
 * one.
 */
#include "platform/scene/ObjectTemplate.h"

#include "platform/scene/SceneObject.h"

namespace bw {

std::unique_ptr<SceneObject> ObjectTemplate::build() const { return build_ ? build_() : nullptr; }

std::string ObjectTemplate::tag() const {
  if (tag_) return tag_();
  std::unique_ptr<SceneObject> copy = build();
  return copy ? copy->tag() : std::string();
}

}  // namespace bw
