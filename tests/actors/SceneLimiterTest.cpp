/*
 * Checks that the play area's limiter removes an actor only after it has been inside and then
 * left, together with its waypoint path, while plain trigger objects may cross the edge freely.
 * Each test places objects through thing, steps the engine so that their overlap with the area is
 * known, moves them by hand and steps again before looking them up by name. Without the first
 * steps nothing would have entered, which is the case the second test covers.
 */
#include "actors/SceneLimiter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/ArchetypeMove.h"
#include "core/GameConfig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {
namespace {

constexpr float kDt = 1.f / 64;

// A play area of 10 x 10 around the origin; whatever crosses x 5 has left it.
class SceneLimiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startPlayField(h);
    SceneObject& area = h.make("Play Area");
    area.addComponent<BoxCollider>(Vector3{10, 10, 1}).setTrigger(true);
    area.addComponent<SceneLimiter>();
  }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  // Something with a trigger collider at `at`, joined to the scene.
  SceneObject& thing(const std::string& name, Vector3 at, bool actor, bool onPath = false) {
    auto tree = std::make_unique<SceneObject>(name);
    tree->transform().setLocalPosition(at);
    tree->addComponent<SphereCollider>(0.25f).setTrigger(true);
    if (actor) {
      auto& a = tree->addComponent<ArchetypeMove>();
      // With no speed of its own, an actor changes place only where a test moves it.
      a.MoveSpeed = 0;
      a.AnimateOnlyInCamera = false;
    }
    if (onPath) {
      for (const char* w : {"W0", "W1"}) tree->addChild(w).setTag("Waypoint");
      tree->findChild("W1")->transform().setLocalPosition({0, 1, 0});
    }
    // adopt takes the tree over, so the reference is taken first; it stays valid because the
    // object itself does not move.
    SceneObject& placed = *tree;
    h.engine().adopt(std::move(tree));
    return placed;
  }

  bool exists(const std::string& name) { return h.engine().find(name, true) != nullptr; }

  test::Harness h;
};

TEST_F(SceneLimiterTest, ActorsLeavingThePlayAreaAreRemovedWithTheirPathOthersAreLeftAlone) {
  thing("Walker", {4, 0, 0}, true, true);
  SceneObject& plain = thing("Plain", {-4, 0, 0}, true);
  SceneObject& bubble = thing("Bubble", {0, 4, 0}, false);
  thing("Stayer", {0, -4, 0}, true);
  h.step(2, kDt);
  ASSERT_TRUE(exists("Parent-Walker"));

  // Out they go, except the one that stays inside.
  h.engine().find("Parent-Walker")->transform().setPosition({8, 0, 0});
  plain.transform().setPosition({-8, 0, 0});
  bubble.transform().setPosition({0, 8, 0});
  h.step(2, kDt);

  EXPECT_FALSE(exists("Walker"));
  EXPECT_FALSE(exists("Parent-Walker")) << "the path goes with the actor";
  EXPECT_FALSE(exists("Waypoints"));
  EXPECT_FALSE(exists("Plain"));
  EXPECT_TRUE(exists("Bubble"));
  EXPECT_TRUE(exists("Stayer"));
  EXPECT_TRUE(exists("Play Area"));
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

TEST_F(SceneLimiterTest, AnActorThatNeverEnteredIsNotTouched) {
  // At y 20 it starts well beyond the area's edge at y 5 and then moves further out still, so no
  // entry ever comes before.
  SceneObject& outside = thing("Outside", {0, 20, 0}, true);
  h.step(2, kDt);
  outside.transform().setPosition({0, 30, 0});
  h.step(2, kDt);
  EXPECT_TRUE(exists("Outside"));
}

}  // namespace
}  // namespace bw
