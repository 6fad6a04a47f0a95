#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/loop/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/SceneObject.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A scene that keeps instantiating stops at the bound on live objects: what would go past it is not
// made, one warning names the bound, and objects that go make room again.
TEST(ObjectBoundTest, InstantiatingStopsAtTheLiveObjectBound) {
  test::Harness h;
  const std::size_t base = Object::liveCount();
  h.engine().setLiveObjectLimit(base + 1000);
  const ObjectTemplate crowd("Crowd", [] {
    auto root = std::make_unique<SceneObject>("Crowd");
    for (int i = 0; i < 99; ++i) root->addChild(std::make_unique<SceneObject>("Member"));
    return root;
  });
  int made = 0;
  SceneObject* last = nullptr;
  for (int i = 0; i < 40; ++i)
    if (SceneObject* o = h.engine().instantiate(crowd, Vector3::zero(), Quaternion::identity())) {
      ++made;
      last = o;
    }
  EXPECT_LT(made, 40);
  EXPECT_GE(made, 5);
  EXPECT_LT(Object::liveCount(), base + 1000 + 500) << "at most one tree past the bound";
  int named = 0;
  for (const auto& w : h.log().messages(LogLevel::Warning))
    named += w.find("objects and components live, the most the game makes at once") != std::string::npos;
  EXPECT_EQ(named, 1);

  // The bound is the engine's own: another engine keeps the usual one.
  {
    test::Harness other;
    EXPECT_NE(other.engine().instantiate(crowd, Vector3::zero(), Quaternion::identity()), nullptr);
  }
  EXPECT_EQ(h.engine().instantiate(crowd, Vector3::zero(), Quaternion::identity()), nullptr);

  ASSERT_NE(last, nullptr);
  h.engine().destroy(last);
  h.step();
  EXPECT_NE(h.engine().instantiate(crowd, Vector3::zero(), Quaternion::identity()), nullptr);
}

}  // namespace
}  // namespace bw
