#include <gtest/gtest.h>

#include "platform/physics/SphereCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace bw {
namespace {

class Undescribed : public Behaviour {};

// The name a component answers with comes from its description, so messages and the state dump
// call it what the content files call it; a type no file can name answers with nothing.
TEST(TypeName, ComesFromTheDescriptionOfTheMostDerivedType) {
  SceneObject o("Probe");
  EXPECT_EQ(o.addComponent<SphereCollider>().typeName(), "SphereCollider");
  EXPECT_EQ(o.addComponent<SpriteRenderer>().typeName(), "SpriteRenderer");
  EXPECT_EQ(o.addComponent<Undescribed>().typeName(), "");
}

}  // namespace
}  // namespace bw
