/*
 * Checks which colliders a circle query on the physics world returns, and in what order. A fixture
 * lays out spheres and boxes before each test, runs one frame, and offers a helper that turns the
 * query's answer into object names. One test runs a table of circles against the untouched layout;
 * the other moves, adds and switches on colliders and queries again with no step in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace bw::test::physics {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of the result, so comparing with a list checks the order as well as the members.
std::vector<std::string> names(const std::vector<Collider*>& found) {
  std::vector<std::string> out;
  for (Collider* c : found) out.push_back(c->object().name());
  return out;
}

// A field of shapes, each placed so that a query a little inside or outside its reach tells apart
// the exact shape from its bounding box, a scaled size from the plain one, and so on.
class PhysicsOverlap : public ::testing::Test {
 protected:
  void SetUp() override {
    placeAt(h.make("A"), {0, 0, 0}).addComponent<SphereCollider>(0.5f);
    // Shares A's place, so a query at the origin would return both if a switched-off collider
    // counted.
    placeAt(h.make("Off"), {0, 0, 0}).addComponent<SphereCollider>(0.5f).setEnabled(false);
    SceneObject& asleep = h.make("Asleep");
    asleep.addComponent<SphereCollider>(0.5f);
    asleep.setActive(false);
    SceneObject& big = placeAt(h.make("Big"), {3, 0, 0});
    big.transform().setLocalScale({0.5f, 2, 1});  // the larger of x and y counts: radius 1
    big.addComponent<SphereCollider>(0.5f);
    placeAt(h.make("Box"), {0, 5, 0}).addComponent<BoxCollider>(Vector3{2, 1, 1});
    SceneObject& turned = placeAt(h.make("Turned"), {5, 5, 0});
    // The quarter turn makes the 2 by 1 box 1 wide and 2 high: x from 4.5 to 5.5, y from 4 to 6.
    turned.transform().setLocalRotationDegrees({0, 0, 90});
    turned.addComponent<BoxCollider>(Vector3{2, 1, 1}).setTrigger(true);
    SceneObject& deep = placeAt(h.make("Deep"), {10, 0, 0});
    deep.setLayer(8);
    deep.addComponent<SphereCollider>(0.5f);
    SceneObject& rig = placeAt(h.make("Rig"), {0, -5, 0});
    rig.transform().setLocalScale({2, 2, 2});
    SceneObject& offset = h.make("Offset", &rig);
    offset.transform().setLocalPosition({1, 0, 0});                      // world (2, -5)
    offset.addComponent<SphereCollider>(0.25f).setCenter({0.5f, 0, 0});  // world centre (3, -5), radius 0.5
    placeAt(h.make("High"), {-5, 0, 30}).addComponent<SphereCollider>(0.5f);
    // Gives the layout a finished step, so that a later move puts an object somewhere other than
    // where that step left it.
    h.step();
  }

  std::vector<std::string> query(Vector3 c, float r, int mask = Physics::kAllLayers) {
    return names(Physics::of(h.engine()).overlapping(c, r, mask));
  }

  Harness h;
};

TEST_F(PhysicsOverlap, FindsExactlyTheCollidersWithinReach) {
  struct Case {
    const char* what;
    Vector3 centre;
    float radius;
    int mask;
    std::vector<std::string> expected;
  };
  const int all = Physics::kAllLayers;
  // Distances lie close to the limit. In the corner case the query centre is 0.3 from the corner
  // (1, 5.5) on both axes, so 0.42 in a straight line, more than its radius 0.4. The wide query,
  // radius 3, passes 3.35 from the nearest corner of the turned box and so leaves it out.
  const Case cases[] = {
      {"inside a sphere; switched-off and inactive ones are left out", {0, 0, 0}, 0.1f, all, {"A"}},
      {"just within two radii", {0.95f, 0, 0}, 0.5f, all, {"A"}},
      {"just beyond two radii", {1.05f, 0, 0}, 0.5f, all, {}},
      {"scale widens a sphere", {1.55f, 0, 0}, 0.5f, all, {"Big"}},
      {"beside a box", {1.4f, 5, 0}, 0.5f, all, {"Box"}},
      {"above a box, out of reach", {0, 5.6f, 0}, 0.05f, all, {}},
      {"near a box edge", {1.3f, 5.4f, 0}, 0.35f, all, {"Box"}},
      {"off a box corner, inside its bounding square", {1.3f, 5.8f, 0}, 0.4f, all, {}},
      {"above a turned box", {5, 6.3f, 0}, 0.35f, all, {"Turned"}},
      {"beside a turned box, where it would reach unturned", {5.8f, 5, 0}, 0.25f, all, {}},
      {"layer in the mask", {10, 0, 0}, 0.1f, 1 << 8, {"Deep"}},
      {"layer left out of the mask", {10, 0, 0}, 0.1f, ~(1 << 8), {}},
      {"default layer not in the mask", {0, 0, 0}, 0.1f, 1 << 8, {}},
      {"child with a centre offset under a scaled parent", {3.4f, -5, 0}, 0.05f, all, {"Offset"}},
      {"where the child would be without its offset", {2, -5, 0}, 0.3f, all, {}},
      {"z plays no part", {-5, 0, -7}, 0.1f, all, {"High"}},
      {"a wide query, in the order the colliders joined", {1.5f, 2.5f, 0}, 3, all, {"A", "Big", "Box"}},
      {"a negative radius finds nothing", {0, 0, 0}, -1, all, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(query(c.centre, c.radius, c.mask), c.expected) << c.what;
}

TEST_F(PhysicsOverlap, SeesObjectsWhereTheyAreNowNotWhereTheLastStepLeftThem) {
  h.engine().find("A")->transform().setPosition({20, 20, 0});
  placeAt(h.make("New"), {-20, 0, 0}).addComponent<BoxCollider>();
  EXPECT_THAT(query({20, 20, 0}, 0.1f), ElementsAre("A"));
  EXPECT_THAT(query({0, 0, 0}, 0.1f), IsEmpty());
  EXPECT_THAT(query({-20, 0, 0}, 0.1f), ElementsAre("New"));
  // A has moved away and Asleep is still inactive, so Off alone can answer at the origin.
  h.engine().find("Off")->component<Collider>()->setEnabled(true);
  EXPECT_THAT(query({0, 0, 0}, 0.1f), ElementsAre("Off"));
}

}  // namespace
}  // namespace bw::test::physics
