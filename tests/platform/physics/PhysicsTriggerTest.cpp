#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "PhysicsTestSupport.h"
#include "platform/physics/Body.h"
#include "support/CaseName.h"

namespace bw::test::physics {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

SphereCollider& addSphere(SceneObject& o, float radius, bool trigger) {
  auto& c = o.addComponent<SphereCollider>(radius);
  c.setTrigger(trigger);
  return c;
}

TEST(PhysicsTriggers, MovingTriggerEntersWhenItReachesAndExitsWhenItLeaves) {
  Harness h;
  Journal j;
  // A (r 0.5) travels 0.1 per frame towards B (r 0.5) at the origin: touching from x = -1 to 1.
  SceneObject& a = placeAt(h.make("A"), {-2.05f, 0, 0});
  addSphere(a, 0.5f, true);
  a.addComponent<Body>().setVelocity({6, 0, 0});
  a.addComponent<ContactRecorder>(j, "first");
  a.addComponent<ContactRecorder>(j, "second");
  SceneObject& b = h.make("B");
  auto& colB = addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "one");
  // Trigger calls reach behaviours that are switched off as well.
  b.addComponent<ContactRecorder>(j, "off").setEnabled(false);
  auto& colA = *a.component<SphereCollider>();

  h.step(10);
  EXPECT_THAT(j, IsEmpty()) << "x = -1.05 is still clear of B";
  h.step(1);
  ASSERT_THAT(texts(j), ElementsAre("A/first +B", "A/second +B", "B/one +A", "B/off +A"));
  for (auto& c : j) {
    EXPECT_EQ(c.frame, 11);
    EXPECT_EQ(c.otherCollider, c.who[0] == 'A' ? static_cast<Collider*>(&colB) : &colA);
  }
  j.clear();
  h.step(19);
  EXPECT_THAT(j, IsEmpty()) << "x = 0.95 still overlaps";
  h.step(1);
  EXPECT_THAT(texts(j), ElementsAre("A/first -B", "A/second -B", "B/one -A", "B/off -A"));
  j.clear();
  h.step(30);
  EXPECT_THAT(j, IsEmpty());
  EXPECT_EQ(h.errors(), 0);
}

TEST(PhysicsTriggers, AContactNeedsATriggerOnOneSide) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  auto& colA = addSphere(a, 0.5f, false);
  a.addComponent<ContactRecorder>(j, "r");
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  h.step(3);
  EXPECT_THAT(j, IsEmpty());

  // Becoming a trigger while overlapping counts as entering; ceasing to be one ends the contact.
  colA.setTrigger(true);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B", "B/r +A"));
  j.clear();
  colA.setTrigger(false);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r -B", "B/r -A"));
}

TEST(PhysicsTriggers, TriggersTouchEachOtherButNotColliders_OnTheirOwnObject) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<BoxCollider>(Vector3{1, 1, 1}).setTrigger(true);
  a.addComponent<ContactRecorder>(j, "r");
  SceneObject& b = placeAt(h.make("B"), {0.9f, 0, 0});
  addSphere(b, 0.5f, true);
  b.addComponent<ContactRecorder>(j, "r");
  h.step();
  // Both of A's shapes reach B, so B hears of A twice; A's two shapes never meet each other.
  EXPECT_THAT(texts(j), UnorderedElementsAre("A/r +B", "A/r +B", "B/r +A", "B/r +A"));
}

// A trigger sits on B from the start; something takes one of them out of contacts, and when that
// can be undone, undoing it enters again.
struct LeaveCase {
  const char* name;
  std::function<void(Engine&, SceneObject& a, SceneObject& b)> leave;
  std::function<void(SceneObject& a, SceneObject& b)> back;  // null: cannot come back
};

// The case as the test list prints it.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class PhysicsLeaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(PhysicsLeaving, SendsNoExitAndComingBackEntersAgain) {
  const LeaveCase& tc = GetParam();
  Harness h;
  Journal j;
  SceneObject& holder = h.make("Holder");
  SceneObject& a = h.make("A", &holder);
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "r");
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  Ref<SceneObject> refA(a), refB(b);
  h.step();
  ASSERT_THAT(texts(j), ElementsAre("A/r +B", "B/r +A"));
  j.clear();

  tc.leave(h.engine(), a, b);
  h.step(3);
  // Whoever is still around moves apart: there is no contact left to end.
  if (refA) refA->transform().setPosition({5, 0, 0});
  h.step(3);
  if (refA) refA->transform().setPosition({0, 0, 0});
  h.step(3);
  EXPECT_THAT(j, IsEmpty());
  if (!tc.back) return;

  tc.back(*refA, *refB);
  h.step();
  EXPECT_THAT(texts(j), UnorderedElementsAre("A/r +B", "B/r +A"));
  j.clear();
  refA->transform().setPosition({5, 0, 0});
  h.step();
  EXPECT_THAT(texts(j), UnorderedElementsAre("A/r -B", "B/r -A"));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsLeaving,
    ::testing::Values(
        LeaveCase{"TriggerSwitchedOff",
                  [](Engine&, SceneObject& a, SceneObject&) { a.component<Collider>()->setEnabled(false); },
                  [](SceneObject& a, SceneObject&) { a.component<Collider>()->setEnabled(true); }},
        LeaveCase{"OtherColliderSwitchedOff",
                  [](Engine&, SceneObject&, SceneObject& b) { b.component<Collider>()->setEnabled(false); },
                  [](SceneObject&, SceneObject& b) { b.component<Collider>()->setEnabled(true); }},
        LeaveCase{"ObjectDeactivated", [](Engine&, SceneObject& a, SceneObject&) { a.setActive(false); },
                  [](SceneObject& a, SceneObject&) { a.setActive(true); }},
        LeaveCase{"ParentDeactivated", [](Engine&, SceneObject& a, SceneObject&) { a.parent()->setActive(false); },
                  [](SceneObject& a, SceneObject&) { a.parent()->setActive(true); }},
        LeaveCase{"OtherObjectDeactivated", [](Engine&, SceneObject&, SceneObject& b) { b.setActive(false); },
                  [](SceneObject&, SceneObject& b) { b.setActive(true); }},
        LeaveCase{"SwitchedOffWhileInactive",
                  [](Engine&, SceneObject& a, SceneObject&) {
                    a.setActive(false);
                    a.component<Collider>()->setEnabled(false);
                    a.setActive(true);
                  },
                  [](SceneObject& a, SceneObject&) { a.component<Collider>()->setEnabled(true); }},
        LeaveCase{"ObjectDestroyed", [](Engine& e, SceneObject& a, SceneObject&) { e.destroy(&a); }, nullptr},
        LeaveCase{"ParentDestroyed", [](Engine& e, SceneObject& a, SceneObject&) { e.destroy(a.parent()); }, nullptr},
        LeaveCase{"OtherObjectDestroyed", [](Engine& e, SceneObject&, SceneObject& b) { e.destroy(&b); }, nullptr},
        LeaveCase{"ColliderDestroyed",
                  [](Engine& e, SceneObject& a, SceneObject&) { e.destroy(a.component<Collider>()); }, nullptr}),
    [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.name); });

TEST(PhysicsTriggers, PausedTimeFindsNoContactsUntilItRunsAgain) {
  Harness h;
  Journal j;
  SceneObject& a = placeAt(h.make("A"), {-3, 0, 0});
  addSphere(a, 0.5f, true);
  a.addComponent<Body>().setVelocity({6, 0, 0});
  a.addComponent<ContactRecorder>(j, "r");
  SceneObject& b = h.make("B");
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");

  h.engine().time().setTimeScale(0);
  h.step(30);
  EXPECT_FLOAT_EQ(a.transform().position().x, -3.f) << "a body stands still at time scale 0";
  a.transform().setPosition({0.2f, 0, 0});
  h.step(30);
  EXPECT_THAT(j, IsEmpty()) << "no contact is found while time stands still";
  h.engine().time().setTimeScale(1);
  a.component<Body>()->setVelocity({});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B", "B/r +A"));
  EXPECT_EQ(j[0].frame, 61);
}

TEST(PhysicsTriggers, ShapesFollowScaleRotationAndCentreAsTheyChange) {
  Harness h;
  Journal j;
  // A thin bar, 4 long and 0.2 thick, with a sphere 1.5 to its right.
  SceneObject& bar = h.make("Bar");
  auto& box = bar.addComponent<BoxCollider>(Vector3{4, 0.2f, 1});
  box.setTrigger(true);
  bar.addComponent<ContactRecorder>(j, "r");
  SceneObject& ball = placeAt(h.make("Ball"), {0, 1.5f, 0});
  auto& sphere = addSphere(ball, 0.2f, false);
  h.step();
  EXPECT_THAT(j, IsEmpty());

  bar.transform().setLocalRotationDegrees({0, 0, 90});  // now it stands upright, reaching y = 2
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball"));
  bar.transform().setLocalRotationDegrees({0, 0, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball", "Bar/r -Ball"));
  j.clear();

  ball.transform().setLocalScale({7.5f, 1, 1});  // radius 0.2 × 7.5 = 1.5 reaches the bar's top at y = 0.1
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball"));
  ball.transform().setLocalScale({1, 1, 1});
  sphere.setRadius(1.45f);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball")) << "radius 1.45 still touches";
  sphere.setRadius(1.3f);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball", "Bar/r -Ball"));
  j.clear();

  box.setCenter({0, 1.2f, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball"));
  box.setCenter({0, 0, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball", "Bar/r -Ball"));
  box.setSize({4, 0.5f, 1});  // half height 0.25 meets the ball's bottom at y = 0.2
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball", "Bar/r -Ball", "Bar/r +Ball"));
}

TEST(PhysicsTriggers, BoxesAreExactRectanglesWithoutASkin) {
  Harness h;
  Journal j;
  SceneObject& bar = h.make("Bar");
  bar.addComponent<BoxCollider>(Vector3{4, 0.2f, 1}).setTrigger(true);
  bar.addComponent<ContactRecorder>(j, "r");
  // 0.005 above the bar's top edge: clear of it, though within the skin Box2D gives solid polygons.
  SceneObject& ball = placeAt(h.make("Ball"), {0, 0.305f, 0});
  addSphere(ball, 0.2f, false);
  h.step();
  EXPECT_THAT(j, IsEmpty());
  ball.transform().setPosition({0, 0.295f, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Bar/r +Ball"));
}

TEST(PhysicsTriggers, TheColliderThatJoinedFirstHearsFirst) {
  Harness h;
  Journal j;
  // Box2D keeps a box ahead of a sphere in a pair; the order of joining is what counts here.
  SceneObject& ball = h.make("Ball");
  addSphere(ball, 0.5f, true);
  ball.addComponent<ContactRecorder>(j, "r");
  SceneObject& crate = placeAt(h.make("Crate"), {0.5f, 0, 0});
  crate.addComponent<BoxCollider>();
  crate.addComponent<ContactRecorder>(j, "r");
  h.step();
  crate.transform().setPosition({5, 0, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("Ball/r +Crate", "Crate/r +Ball", "Ball/r -Crate", "Crate/r -Ball"));
}

TEST(PhysicsTriggers, ZOnlyOrdersDrawing) {
  Harness h;
  Journal j;
  SceneObject& a = placeAt(h.make("A"), {0, 0, -40});
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "r");
  placeAt(h.make("B"), {0.5f, 0.5f, 25}).addComponent<SphereCollider>(0.5f);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B"));
}

// What a handler does to the world from inside a delivery.
TEST(PhysicsDelivery, HandlerDestroyingItsOwnObjectStillLetsTheFrameFinish) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "first").whenEntered = [](ContactRecorder& r, Collider&) {
    r.object().engine()->destroy(&r.object());
  };
  a.addComponent<ContactRecorder>(j, "second");
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  Ref<SceneObject> refA(a);
  h.step();
  // Destruction waits for the end of the frame, so the contact is heard in full.
  EXPECT_THAT(texts(j), ElementsAre("A/first +B", "A/second +B", "B/r +A"));
  EXPECT_TRUE(refA == nullptr);
  j.clear();
  b.transform().setPosition({9, 0, 0});
  h.step(2);
  EXPECT_THAT(j, IsEmpty());
  EXPECT_EQ(h.errors(), 0);
}

TEST(PhysicsDelivery, HandlerDestroyingTheOtherObject) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "r").whenEntered = [](ContactRecorder& r, Collider& other) {
    r.object().engine()->destroy(&other.object());
  };
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  Ref<SceneObject> refB(b);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B", "B/r +A"));
  EXPECT_TRUE(refB == nullptr);
  h.step(2);
  EXPECT_EQ(j.size(), 2u) << "no exit for a destroyed collider";
}

TEST(PhysicsDelivery, HandlerDeactivatingTheOtherObjectEndsThatContactsDelivery) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "first").whenEntered = [](ContactRecorder&, Collider& other) {
    other.object().setActive(false);
  };
  a.addComponent<ContactRecorder>(j, "second");
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  h.step();
  // B left the world: nobody hears more of a contact that no longer exists.
  EXPECT_THAT(texts(j), ElementsAre("A/first +B"));
  h.step(3);
  EXPECT_EQ(j.size(), 1u);

  // Back again, the pair enters afresh (and this time the handler finds B gone again).
  j.clear();
  a.component<ContactRecorder>()->whenEntered = nullptr;
  b.setActive(true);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/first +B", "A/second +B", "B/r +A"));
}

TEST(PhysicsDelivery, HandlerSwitchingOffAColliderDropsItsOtherContactsInTheSameBatch) {
  Harness h;
  Journal j;
  // A lands on B and C in the same step; whichever A hears of first, it switches the other off.
  SceneObject& a = placeAt(h.make("A"), {9, 0, 0});
  addSphere(a, 0.5f, true);
  SceneObject& b = placeAt(h.make("B"), {0.4f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  SceneObject& c = placeAt(h.make("C"), {-0.4f, 0, 0});
  addSphere(c, 0.5f, false);
  c.addComponent<ContactRecorder>(j, "r");
  a.addComponent<ContactRecorder>(j, "r").whenEntered = [&](ContactRecorder&, Collider& other) {
    SceneObject& rival = &other.object() == &b ? c : b;
    rival.component<Collider>()->setEnabled(false);
  };
  h.step();
  EXPECT_THAT(j, IsEmpty());
  a.transform().setPosition({0, 0, 0});
  h.step();
  ASSERT_EQ(j.size(), 2u) << ::testing::PrintToString(texts(j));
  EXPECT_EQ(j[0].who, "A/r");
  EXPECT_EQ(j[1].who, j[0].other + "/r");
  EXPECT_EQ(j[1].other, "A");
}

TEST(PhysicsDelivery, HandlerInstantiatingATriggerHearsOfItNextStep) {
  Harness h;
  Journal j;
  int spawned = 0;
  ObjectTemplate tmpl("Spark", [&] {
    auto o = std::make_unique<SceneObject>("Spark");
    o->addComponent<SphereCollider>(0.5f).setTrigger(true);
    o->addComponent<ContactRecorder>(j, "r");
    ++spawned;
    return o;
  });
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "r").whenEntered = [&](ContactRecorder& r, Collider& other) {
    if (other.object().name() == "B") r.object().engine()->instantiate(tmpl, {0, 0, 0}, Quaternion::identity());
  };
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B", "B/r +A"));
  EXPECT_EQ(spawned, 1);
  j.clear();
  h.step();
  EXPECT_THAT(texts(j), UnorderedElementsAre("A/r +Spark", "Spark/r +A", "B/r +Spark", "Spark/r +B"));
  EXPECT_EQ(spawned, 1);
}

TEST(PhysicsDelivery, AFailingHandlerIsLoggedAndTheOthersStillHear) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "bad").whenEntered = [](ContactRecorder&, Collider&) {
    throw std::runtime_error("broken handler");
  };
  a.addComponent<ContactRecorder>(j, "good");
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  b.addComponent<ContactRecorder>(j, "r");
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/bad +B", "A/good +B", "B/r +A"));
  EXPECT_EQ(h.errors(), 1);
  EXPECT_TRUE(h.log().contains("broken handler"));
}

TEST(PhysicsDelivery, BehaviourAddedByAHandlerHearsFromTheNextContactOn) {
  Harness h;
  Journal j;
  SceneObject& a = h.make("A");
  addSphere(a, 0.5f, true);
  a.addComponent<ContactRecorder>(j, "r").whenEntered = [&](ContactRecorder& r, Collider&) {
    if (r.object().componentsOf<ContactRecorder>().size() == 1) r.object().addComponent<ContactRecorder>(j, "late");
  };
  SceneObject& b = placeAt(h.make("B"), {0.5f, 0, 0});
  addSphere(b, 0.5f, false);
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r +B"));
  j.clear();
  b.transform().setPosition({9, 0, 0});
  h.step();
  EXPECT_THAT(texts(j), ElementsAre("A/r -B", "A/late -B"));
}

TEST(PhysicsBody, MovesByVelocityTimesScaledFrameTime) {
  struct Case {
    float timeScale;
    int frames;
    Vector3 velocity;
    Vector3 expected;
  };
  const Case cases[] = {
      {1, 60, {3, -2, 0}, {3, -2, 0}},
      {0.5f, 60, {3, -2, 1}, {1.5f, -1, 0.5f}},
      {0, 60, {3, -2, 0}, {0, 0, 0}},
      {2, 30, {-1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    Harness h;
    SceneObject& o = h.make("O");
    o.addComponent<Body>().setVelocity(c.velocity);
    h.engine().time().setTimeScale(c.timeScale);
    h.step(c.frames);
    Vector3 p = o.transform().position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << "time scale " << c.timeScale;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << "time scale " << c.timeScale;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4) << "time scale " << c.timeScale;
  }
}

TEST(PhysicsBody, InactiveBodiesStandStillAndChildCollidersFollowTheirParent) {
  Harness h;
  Journal j;
  SceneObject& idle = h.make("Idle");
  idle.addComponent<Body>().setVelocity({5, 0, 0});
  idle.setActive(false);

  // The carrier moves; the trigger on its child, offset 1 to the right, goes with it.
  SceneObject& carrier = placeAt(h.make("Carrier"), {-3.05f, 0, 0});
  carrier.addComponent<Body>().setVelocity({6, 0, 0});
  SceneObject& child = h.make("Child", &carrier);
  child.transform().setLocalPosition({1, 0, 0});
  addSphere(child, 0.25f, true);
  child.addComponent<ContactRecorder>(j, "r");
  placeAt(h.make("Post"), {0.5f, 0, 0}).addComponent<SphereCollider>(0.25f);

  h.step(20);  // carrier at -1.05, child at -0.05: still 0.55 from the post
  EXPECT_THAT(j, IsEmpty());
  h.step(1);
  EXPECT_THAT(texts(j), ElementsAre("Child/r +Post"));
  EXPECT_FLOAT_EQ(idle.transform().position().x, 0.f);
  EXPECT_EQ(Physics::of(h.engine()).bodyCount(), 1u);
  idle.setActive(true);
  h.step(6);
  EXPECT_NEAR(idle.transform().position().x, 0.5f, 1e-4);
}

TEST(PhysicsWorld, CollidersJoinOnlyWhileActiveAndSwitchedOn) {
  Harness h;
  Physics& physics = Physics::of(h.engine());
  EXPECT_EQ(&Physics::of(h.engine()), &physics);
  SceneObject& a = h.make("A");
  auto& col = a.addComponent<SphereCollider>();
  EXPECT_TRUE(col.inWorld());
  col.setEnabled(false);
  EXPECT_FALSE(col.inWorld());
  a.setActive(false);
  col.setEnabled(true);
  EXPECT_FALSE(col.inWorld()) << "an inactive object's collider stays out";
  a.setActive(true);
  EXPECT_TRUE(col.inWorld());
  EXPECT_EQ(physics.colliderCount(), 1u);
  h.engine().destroy(&a);
  h.step();
  EXPECT_EQ(physics.colliderCount(), 0u);

  // A tree built away from the scene joins when it is placed.
  auto tree = std::make_unique<SceneObject>("T");
  auto& loose = tree->addComponent<BoxCollider>();
  EXPECT_FALSE(loose.inWorld());
  h.engine().adopt(std::move(tree));
  EXPECT_TRUE(loose.inWorld());
}

}  // namespace
}  // namespace bw::test::physics

namespace bw::test::physics {
namespace {

// A trigger that goes back and forth past another, at a creeping pace, at the steadiest pace the
// broad phase is told about and at a pace it treats as jumps: every crossing is heard on the very
// frame the two start or stop overlapping, also just after turning round.
class PhysicsBackAndForth : public ::testing::TestWithParam<float> {};

TEST_P(PhysicsBackAndForth, EntersAndExitsOnTheFrameTheyMeetAndPart) {
  Harness h;
  Journal j;
  const float speed = GetParam();
  SceneObject& a = placeAt(h.make("A"), {-2.0137f, 0, 0});
  addSphere(a, 0.5f, true);
  auto& body = a.addComponent<Body>();
  a.addComponent<ContactRecorder>(j, "a");
  addSphere(h.make("B"), 0.5f, false);  // at the origin: the two overlap while |x| < 1

  std::vector<std::int64_t> expectEnter, expectExit, enters, exits;
  bool touching = false;
  float closest = 1;
  float direction = 1;
  for (int turn = 0; turn < 6; ++turn) {
    body.setVelocity({direction * speed, 0, 0});
    while (direction * a.transform().position().x < 1.9f) {
      h.step(1);
      float gap = std::fabs(a.transform().position().x) - 1;
      closest = std::min(closest, std::fabs(gap));
      bool now = gap < 0;
      if (now != touching) (now ? expectEnter : expectExit).push_back(h.engine().time().frameCount());
      touching = now;
    }
    direction = -direction;
  }
  for (auto& c : j) (c.enter ? enters : exits).push_back(c.frame);
  ASSERT_GT(closest, 1e-4f) << "no frame may sit on the edge, or the expected frames are a guess";
  EXPECT_EQ(expectEnter.size(), 6u);
  EXPECT_EQ(enters, expectEnter);
  EXPECT_EQ(exits, expectExit);
}

// Per frame at 60 frames a second: 0.05, 0.085 and 0.5 world units.
INSTANTIATE_TEST_SUITE_P(Paces, PhysicsBackAndForth, ::testing::Values(3.f, 5.1f, 30.f), [](const auto& each) {
  std::string speed = (std::ostringstream() << each.param).str();
  for (char& ch : speed)
    if (ch == '.') ch = '_';
  return "Speed" + speed;
});

// Both triggers drift steadily, one overtaking the other, from far apart: neither has a contact
// for a long while before they meet, and meeting, overlapping and parting still fall on the frames
// their objects' positions say.
TEST(PhysicsBackAndForth, ATriggerOvertakingAnotherThatDriftsTheSameWay) {
  Harness h;
  Journal j;
  SceneObject& a = placeAt(h.make("A"), {-6.0137f, 0.3f, 0});
  addSphere(a, 0.5f, true);
  a.addComponent<Body>().setVelocity({2.4f, 0, 0});
  a.addComponent<ContactRecorder>(j, "a");
  SceneObject& b = placeAt(h.make("B"), {0, 0, 0});
  addSphere(b, 0.5f, true);
  b.addComponent<Body>().setVelocity({0.9f, 0, 0});

  std::vector<std::int64_t> expected, heard;
  bool touching = false;
  float closest = 1;
  for (int i = 0; i < 600; ++i) {
    h.step(1);
    Vector3 d = a.transform().position() - b.transform().position();
    float gap = std::sqrt(d.x * d.x + d.y * d.y) - 1;
    closest = std::min(closest, std::fabs(gap));
    if ((gap < 0) != touching) expected.push_back(h.engine().time().frameCount());
    touching = gap < 0;
  }
  for (auto& c : j) heard.push_back(c.frame);
  ASSERT_GT(closest, 1e-4f) << "no frame may sit on the edge, or the expected frames are a guess";
  ASSERT_EQ(expected.size(), 2u) << "A catches B up and leaves it behind";
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(h.errors(), 0);
}

// A collider switched on under a trigger that has drifted steadily for a while, and has only just
// reached it: the entry comes with the next step, however far the drift has gone since the
// trigger's box in the broad phase was last rebuilt.
TEST(PhysicsBackAndForth, ColliderSwitchedOnUnderADriftingTriggerIsEnteredAtOnce) {
  for (int late = 0; late < 20; ++late) {
    Harness h;
    Journal j;
    // A creeps 0.025 per frame and first overlaps B (both r 0.5) on frame 120.
    SceneObject& a = placeAt(h.make("A"), {-3.9876f, 0, 0});
    addSphere(a, 0.5f, true);
    a.addComponent<Body>().setVelocity({1.5f, 0, 0});
    a.addComponent<ContactRecorder>(j, "a");
    auto& colB = addSphere(h.make("B"), 0.5f, false);
    colB.setEnabled(false);
    h.step(120 + late);
    ASSERT_GT(a.transform().position().x, -1.f) << "A overlaps B by now";
    colB.setEnabled(true);
    h.step(1);
    EXPECT_THAT(texts(j), ElementsAre("A/a +B")) << "switched on " << late << " frames after A reached B";
  }
}

// The crossings above go through the broad-phase hint only while it is in use; a Box2D other than
// the one it was written for turns it off, and this says so.
TEST(PhysicsWorld, SteadyMovesAreHintedWithTheBox2DTheHintWasCheckedWith) {
  Harness h;
  EXPECT_TRUE(Physics::of(h.engine()).hintsBroadPhase());
}

}  // namespace
}  // namespace bw::test::physics
