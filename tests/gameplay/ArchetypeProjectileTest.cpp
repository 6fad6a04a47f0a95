#include "gameplay/ArchetypeProjectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A binary fraction, so that positions add up exactly frame by frame.
constexpr float kDt = 1.f / 64;

// An actor's side of a contact: it counts the bubbles that touch it and does nothing to them.
class Toucher : public Behaviour {
 public:
  int entries = 0;
  int exits = 0;

 protected:
  void onOverlapBegin(Collider&) override { ++entries; }
  void onOverlapEnd(Collider&) override { ++exits; }
};

// An orthographic size of 5 on the 1080 x 1920 reference screen: the view runs from y -5 to 5 and
// x -2.8125 to 2.8125.
class ProjectileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject& cam = h.make("Main Camera");
    cam.transform().setPosition({0, 0, -10});
    Camera& camera = cam.addComponent<Camera>();
    camera.orthographicSize = 5;
    camera.main = true;
  }

  // A bubble as the hero's template makes it: tag, body, (optionally) a collider and the behaviour.
  ObjectTemplate bubbleTemplate(bool withCollider = true, bool withBody = true) {
    return ObjectTemplate("Bubble", [withCollider, withBody] {
      auto o = std::make_unique<SceneObject>("Bubble");
      o->setTag("Bubble");
      if (withBody) o->addComponent<Body>();
      if (withCollider) o->addComponent<SphereCollider>(2.5f);
      o->addComponent<ArchetypeProjectile>();
      return o;
    });
  }

  SceneObject& fire(Vector3 at, Vector3 scale, Vector3 velocity, bool withCollider = true) {
    SceneObject* b = h.engine().instantiate(bubbleTemplate(withCollider), at, Quaternion::identity());
    b->component<ArchetypeProjectile>()->Initialize(scale, velocity);
    return *b;
  }

  test::Harness h;
};

TEST_F(ProjectileTest, InitializeSetsDepthScaleVelocityAndATriggerCollider) {
  SceneObject& b = fire({1.25f, -2, 0}, {0.12f, 0.12f, 0.22f}, {0, 15, 0});
  EXPECT_EQ(b.transform().position(), (Vector3{1.25f, -2, -0.2f}));
  EXPECT_EQ(b.component<Body>()->velocity(), (Vector3{0, 15, 0}));
  ASSERT_NE(b.component<SphereCollider>(), nullptr);
  EXPECT_TRUE(b.component<SphereCollider>()->isTrigger());
  EXPECT_EQ(b.componentsOf<SphereCollider>().size(), 1u);
  // The grow starts from nothing.
  EXPECT_EQ(b.transform().localScale(), Vector3::zero());
}

TEST_F(ProjectileTest, ATemplateWithoutColliderGetsOneAsTrigger) {
  SceneObject& b = fire({0, 0, 0}, Vector3::one(), {0, 1, 0}, /*withCollider=*/false);
  auto colliders = b.componentsOf<SphereCollider>();
  ASSERT_EQ(colliders.size(), 1u);
  EXPECT_TRUE(colliders[0]->isTrigger());
  EXPECT_TRUE(colliders[0]->inWorld());
}

TEST_F(ProjectileTest, GrowsFromZeroToItsScaleInAThirdOfASecondWithAnElasticOvershoot) {
  const Vector3 scale{0.12f, 0.12f, 0.22f};
  SceneObject& b = fire({0, -4, 0}, scale, Vector3::zero());
  float largest = 0;
  float first = -1;
  // 0.3 s is 19.2 frames of 1/64 s: the 20th frame ends the grow.
  for (int i = 0; i < 19; ++i) {
    h.step(1, kDt);
    const float x = b.transform().localScale().x;
    if (first < 0) first = x;
    largest = std::max(largest, x);
    EXPECT_NEAR(b.transform().localScale().z / x, scale.z / scale.x, 1e-3) << "the shape is kept while it grows";
  }
  EXPECT_LT(first, scale.x);
  EXPECT_GT(largest, scale.x * 1.05f) << "an elastic grow overshoots";
  h.step(1, kDt);
  EXPECT_EQ(b.transform().localScale(), scale);
  EXPECT_FALSE(Tween::isTweening(b));
}

TEST_F(ProjectileTest, IsRemovedInTheFirstFrameItsCentreIsAboveTheTopEdge) {
  // 16 units a second is a quarter unit a frame: the centre is exactly on the edge (y 5) after 20
  // frames and past it after 21.
  SceneObject& b = fire({0, 0, 0}, Vector3::one(), {0, 16, 0});
  Ref<SceneObject> bubble(b);
  h.step(20, kDt);
  ASSERT_NE(bubble, nullptr);
  EXPECT_FLOAT_EQ(bubble->transform().position().y, 5.f);
  EXPECT_FALSE(bubble->isDestroying());
  h.step(1, kDt);
  EXPECT_EQ(bubble, nullptr);
}

TEST_F(ProjectileTest, ABubbleLeavingBySideIsRemovedOnlyOnceItPassesTheTop) {
  // An eighth of a unit sideways and a sixteenth upward per frame: out at the right side after 23
  // frames, on the top edge's height after 80, past it after 81.
  SceneObject& b = fire({0, 0, 0}, Vector3::one(), {8, 4, 0});
  Ref<SceneObject> bubble(b);
  h.step(80, kDt);
  ASSERT_NE(bubble, nullptr);
  EXPECT_GT(Camera::mainCamera()->worldToViewport(bubble->transform().position()).x, 1.f);
  h.step(1, kDt);
  EXPECT_EQ(bubble, nullptr);
}

TEST_F(ProjectileTest, HangsWhereItIsWhileTimeStandsStill) {
  SceneObject& b = fire({0, 0, 0}, Vector3::one(), {0, 16, 0});
  h.step(4, kDt);
  const Vector3 where = b.transform().position();
  const Vector3 size = b.transform().localScale();
  h.engine().time().setTimeScale(0);
  h.step(200, kDt);
  EXPECT_EQ(b.transform().position(), where);
  EXPECT_EQ(b.transform().localScale(), size);
  h.engine().time().setTimeScale(1);
  h.step(1, kDt);
  EXPECT_FLOAT_EQ(b.transform().position().y, where.y + 0.25f);
}

TEST_F(ProjectileTest, WithoutABodyItWarnsAndStaysPut) {
  SceneObject* b = h.engine().instantiate(bubbleTemplate(true, false), {0, 1, 0}, Quaternion::identity());
  b->component<ArchetypeProjectile>()->Initialize(Vector3::one(), {0, 16, 0});
  EXPECT_EQ(h.warnings(), 1);
  h.step(10, kDt);
  EXPECT_EQ(b->transform().position(), (Vector3{0, 1, -0.2f}));
}

TEST_F(ProjectileTest, FliesOnThroughWhatItTouches) {
  SceneObject& actor = h.make("Actor");
  actor.transform().setPosition({0, 2, 0});
  actor.addComponent<BoxCollider>(Vector3{2, 0.5f, 1}).setTrigger(true);
  auto& toucher = actor.addComponent<Toucher>();

  SceneObject& b = fire({0, 0, 0}, {0.12f, 0.12f, 0.22f}, {0, 16, 0});
  Ref<SceneObject> bubble(b);
  h.step(12, kDt);  // y 3: in and out of the actor's box again
  EXPECT_EQ(toucher.entries, 1);
  EXPECT_EQ(toucher.exits, 1);
  ASSERT_NE(bubble, nullptr);
  EXPECT_FALSE(bubble->isDestroying());
  EXPECT_EQ(bubble->component<Body>()->velocity(), (Vector3{0, 16, 0}));
  EXPECT_FLOAT_EQ(bubble->transform().position().y, 3);
  EXPECT_TRUE(bubble->component<SphereCollider>()->isTrigger());
}

TEST_F(ProjectileTest, TheGamesBubbleTemplateIsSetUpAsABubble) {
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  ObjectTemplate t = Engine::current().resources().loadTemplate("Bubble");
  ASSERT_TRUE(t);
  SceneObject* b = h.engine().instantiate(t, {0.5f, -1, 0}, Quaternion::identity());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->tag(), "Bubble");
  auto* projectile = b->component<ArchetypeProjectile>();
  ASSERT_NE(projectile, nullptr);
  projectile->Initialize({0.12f, 0.12f, 0.22f}, {0, 15, 0});
  EXPECT_EQ(b->transform().position(), (Vector3{0.5f, -1, -0.2f}));
  EXPECT_EQ(b->componentsOf<SphereCollider>().size(), 1u);
  EXPECT_TRUE(b->component<SphereCollider>()->isTrigger());
  Ref<SceneObject> bubble(b);
  h.run(0.375, kDt);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->transform().localScale(), (Vector3{0.12f, 0.12f, 0.22f}));
  EXPECT_NEAR(bubble->transform().position().y, -1 + 15 * 0.375f, 1e-3);
  h.run(0.25, kDt);
  EXPECT_EQ(bubble, nullptr) << "gone past the top";
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
