/*
 * Tests that a Ref notices the death of its object instead of dangling. Destruction is only queued
 * by destroy and takes effect in the next step, so each test steps the engine before it expects a
 * dead reference.
 */
#include <gtest/gtest.h>

#include "support/Harness.h"

namespace bw {
namespace {

TEST(Ref, DeadReferenceEqualsNullAndThrows) {
  test::Harness h;
  SceneObject& o = h.make("a");
  Ref<SceneObject> r(&o);
  EXPECT_FALSE(r == nullptr);
  EXPECT_EQ(r->name(), "a");
  h.engine().destroy(&o);
  EXPECT_FALSE(r == nullptr) << "an object queued for destruction exists until the end of the frame";
  EXPECT_TRUE(r->isDestroying());
  h.step();
  EXPECT_TRUE(r == nullptr);
  EXPECT_THROW((void)r->name(), DeadReference);
  EXPECT_THROW((void)*r, DeadReference);
}

TEST(Ref, ReusedSlotNeverAnswersForTheDeadObject) {
  test::Harness h;
  Ref<SceneObject> old(&h.make("old"));
  h.engine().destroy(old.get());
  h.step();
  // New objects take freed slots; the old handle must still be dead.
  std::vector<Ref<SceneObject>> fresh;
  for (int i = 0; i < 8; ++i) fresh.emplace_back(&h.make("new"));
  EXPECT_TRUE(old == nullptr);
  // A handle that compared slots alone would match whichever new object took the old place.
  for (auto& f : fresh) EXPECT_FALSE(f == old);
}

TEST(Ref, DefaultAndNullRefsAreNull) {
  Ref<SceneObject> a;
  Ref<SceneObject> b(nullptr);
  EXPECT_TRUE(a == nullptr);
  EXPECT_TRUE(a == b);
  EXPECT_THROW((void)a->name(), DeadReference);
}

}  // namespace
}  // namespace bw
