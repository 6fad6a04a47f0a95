/*
 * Checks that a follower closes in on the hero while FollowDuration runs down, and afterwards
 * moves as its settings say: along its waypoint children, in a drift, or not at all. The tests
 * build a hero and followers as scene objects, hand them to an engine, step it in frames of fixed
 * length and compare positions and the time left. Frame counts are chosen to land just before or
 * just after the chase ends, so a changed duration needs changed counts.
 */
#include "actors/ArchetypeFollow.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/Utilities.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/CaseName.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {

// Stands outside the unnamed namespace below: moved into it, this would be another type than the
// bw::ArchetypeFollowProbe that a friend declaration can name.
struct ArchetypeFollowProbe {
  static bool chasing(const ArchetypeFollow& f) { return f._chase; }
};

namespace {

// A power of two, so sums of frames are exact in float: 64 steps take exactly 1 from a duration,
// which lets the tests compare without slack.
constexpr float kDt = 1.f / 64;

// The field of the actor tests: the view runs y -9.6..9.6 and x -5.4..5.4; a follower chases
// once it is below y 9.6.
class FollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startPlayField(h);
    Engine::current().resources().setRoots({BW_CONTENT_DIR});  // the hero's power-up rings
  }
  void TearDown() override {
    // gtest builds a new fixture, and so a new harness, for each test, but the static GameConfig
    // values outlive it; a pause set in one test would otherwise reach the next.
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  SceneObject& makeHero(Vector3 at) {
    auto tree = std::make_unique<SceneObject>("Hero");
    tree->setTag("Player");
    tree->transform().setLocalPosition(at);
    tree->addComponent<ArchetypePlayer>();
    return h.engine().adopt(std::move(tree));
  }

  // A follower with waypoint children at the given offsets from it.
  template <class Setup>
  ArchetypeFollow& makeFollower(Vector3 at, Setup&& setup, std::vector<Vector3> waypoints = {}) {
    auto tree = std::make_unique<SceneObject>("Follower");
    tree->transform().setLocalPosition(at);
    // Offsets are local to the follower: {4, 0, 0} under a follower at {-3, 4, 0} lies at {1, 4,
    // 0} in the world. The index in the name lets a test look up one waypoint.
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
      SceneObject& w = tree->addChild("W" + std::to_string(i));
      w.setTag("Waypoint");
      w.transform().setLocalPosition(waypoints[i]);
    }
    auto& f = tree->addComponent<ArchetypeFollow>();
    // Waypoints and settings are in place before the engine gets the tree, so the follower's first
    // frame already sees both.
    setup(f);
    h.engine().adopt(std::move(tree));
    // Moving the unique_ptr leaves the component where it is. The reference holds only until the
    // engine destroys the follower.
    return f;
  }

  test::Harness h;
};

// The rows fit smoothTime = distance * followDistance / 10: an offset of {3, 4, 0} is 5 away, so
// factor 2 gives 1 second and factor 4 gives 2.
struct Smoothing {
  const char* name;
  Vector3 heroOffset;
  float followDistance;
  float smoothTime;
};

// gtest finds this by argument-dependent lookup and prints the name in place of the struct's raw
// bytes.
void PrintTo(const Smoothing& c, std::ostream* os) { *os << c.name; }

class FollowSmoothing : public FollowerTest, public ::testing::WithParamInterface<Smoothing> {};

TEST_P(FollowSmoothing, TheFartherTheHeroTheLongerTheSmoothTime) {
  const Smoothing& c = GetParam();
  // Both at the hero's depth, so the distance is the one in the plane.
  const Vector3 start{0, 0, ArchetypePlayer::kHeroZ};
  SceneObject& hero = makeHero(start + c.heroOffset);
  ArchetypeFollow& f = makeFollower(start, [&](ArchetypeFollow& m) { m.FollowDistance = c.followDistance; });
  f.transform().setPosition(start);
  h.step(1, kDt);
  // Zero, as for a follower that has not moved yet; this matches only the first step, which is why
  // a single frame is run.
  Vector3 velocity{};
  const Vector3 expected = Utilities::SmoothFollow(start, hero.transform().position(), velocity, c.smoothTime, kDt);
  const Vector3 p = f.transform().position();
  EXPECT_NEAR(p.x, expected.x, 1e-5f);
  EXPECT_NEAR(p.y, expected.y, 1e-5f);
  // The setup leaves FollowDuration alone, so it starts at 4 and one frame leaves 3.984375.
  EXPECT_FLOAT_EQ(f.FollowDuration, 4 - kDt) << "counted down in place";
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowSmoothing,
                         ::testing::Values(Smoothing{"FiveAwayTakesASecond", {3, 4, 0}, 2, 1.f},
                                           Smoothing{"HalfAwayTakesATenth", {0.3f, -0.4f, 0}, 2, 0.1f},
                                           Smoothing{"DoubleFactorDoubleTime", {-3, 4, 0}, 4, 2.f}),
                         test::ByName{});

TEST_F(FollowerTest, ChasesTheHeroForItsTimeThenTakesItsPath) {
  SceneObject& hero = makeHero({0, -6, 0});
  ArchetypeFollow& f = makeFollower({-3, 4, 0},
                                    [](ArchetypeFollow& m) {
                                      m.FollowDuration = 1;
                                      m.AnimationType = ArchetypeMove::AnimType::Once;
                                    },
                                    {{0, 0, 0}, {4, 0, 0}});
  h.step(1, kDt);
  // Copied before the chase has gone far: W1 starts as a child of the follower, and the path must
  // lead to this spot, not to one carried along by the chase.
  const Vector3 waypoint = h.engine().find("W1", true)->transform().position();
  const float before = Vector3::distance(f.transform().position(), hero.transform().position());
  // 63 frames in all, one short of the 64 that make up the duration of 1.
  h.step(62, kDt);
  EXPECT_TRUE(ArchetypeFollowProbe::chasing(f));
  EXPECT_LT(Vector3::distance(f.transform().position(), hero.transform().position()), before - 2);
  EXPECT_TRUE(f.AnimateOnlyInCamera) << "the path waits for the chase";

  // Frame 65, just past the end of the chase.
  h.step(2, kDt);
  EXPECT_FALSE(ArchetypeFollowProbe::chasing(f));
  EXPECT_FALSE(f.AnimateOnlyInCamera);
  const Vector3 chaseEnd = f.transform().position();
  h.step(64 * 2, kDt);
  EXPECT_LT(Vector3::distance(f.transform().position(), waypoint), 1e-3f) << "went on to waypoint 1";
  // Rules out a follower that merely ended its chase at the waypoint.
  EXPECT_GT(Vector3::distance(f.transform().position(), chaseEnd), 1.f);
}

TEST_F(FollowerTest, NoChaseTimeStartsThePathOnTheFirstFrameOnScreen) {
  for (float duration : {0.f, -2.f}) {
    // The fixture's helpers fill h, so each duration gets its own engine and a scene built by
    // hand; nothing carries over from the first duration to the second.
    test::Harness fresh;
    test::startPlayField(fresh);
    auto hero = std::make_unique<SceneObject>("Hero");
    hero->setTag("Player");
    hero->transform().setLocalPosition({0, -6, 0});
    hero->addComponent<ArchetypePlayer>();
    fresh.engine().adopt(std::move(hero));
    auto tree = std::make_unique<SceneObject>("Follower");
    tree->transform().setLocalPosition({-3, 4, 0});
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{2, 0, 0}}) {
      SceneObject& w = tree->addChild("W");
      w.setTag("Waypoint");
      w.transform().setLocalPosition(at);
    }
    auto& f = tree->addComponent<ArchetypeFollow>();
    f.FollowDuration = duration;
    fresh.engine().adopt(std::move(tree));
    fresh.step(1, kDt);
    EXPECT_FALSE(ArchetypeFollowProbe::chasing(f)) << duration;
    fresh.step(8, kDt);
    const Vector3 p = f.transform().position();
    // Both waypoints lie level with the follower at y 4 while the hero is at y -6, so even a short
    // chase would show as a drop in y.
    EXPECT_NEAR(p.y, 4.f, 1e-4f) << "along the path, not toward the hero";
    EXPECT_GT(p.x, -3.f + 0.5f);
  }
}

TEST_F(FollowerTest, AboveTheScreenOrWhilePausedTheChaseTimeDoesNotRunDown) {
  makeHero({0, -6, 0});
  ArchetypeFollow& f = makeFollower({0, 12, 0}, [](ArchetypeFollow&) {});
  h.step(64, kDt);
  EXPECT_EQ(f.FollowDuration, 4.f);
  EXPECT_EQ(f.transform().position().y, 12.f);
  // Now below y 9.6, so the pause alone holds the chase back.
  f.transform().setPosition({0, 5, 0});
  GameConfig::GamePaused = true;
  h.step(64, kDt);
  EXPECT_EQ(f.FollowDuration, 4.f);
  EXPECT_EQ(f.transform().position().y, 5.f);
  GameConfig::GamePaused = false;
  h.step(64, kDt);
  // One second of frames takes off exactly 1, which also shows that none of the 128 held frames
  // was counted.
  EXPECT_FLOAT_EQ(f.FollowDuration, 3.f);
}

TEST_F(FollowerTest, AfterTheChaseAFollowerWithoutAPathStaysOrDriftsAndIsThrownAwayOffScreen) {
  makeHero({0, -6, 0});
  ArchetypeFollow& still = makeFollower({-2, 4, 0}, [](ArchetypeFollow& m) { m.FollowDuration = 0.25f; });
  // A Ref rather than a plain reference, because the object is destroyed during the test; the Ref
  // then compares equal to nullptr.
  const Ref<SceneObject> drifter(&makeFollower({2, 4, 0}, [](ArchetypeFollow& m) {
                                    m.FollowDuration = 0.25f;
                                    m.MoveSpeed = 4;
                                    m.MovementDir = ArchetypeMove::Dirs::Right;
                                  }).object());
  drifter->setName("Drifter");
  // Set by hand because only a seen actor is thrown away off screen; the test then does not depend
  // on how an actor comes to count as seen.
  still.IsInView = true;
  drifter->component<ArchetypeFollow>()->IsInView = true;
  // The chase of 0.25 takes 16 frames, so both followers are past it here.
  h.step(20, kDt);
  ASSERT_FALSE(ArchetypeFollowProbe::chasing(still));
  const Vector3 stopped = still.transform().position();
  // Three seconds at speed 4 make 12 units, more than the 10.8 the view is wide, so the drifter
  // gets past the side wherever its chase ended.
  h.step(64 * 3, kDt);
  EXPECT_EQ(still.transform().position(), stopped) << "no path: it stays where the chase ended";
  EXPECT_EQ(drifter, nullptr) << "a seen actor beyond the side of the screen is thrown away";
}

TEST_F(FollowerTest, AfterTheChaseAPathMoveHeldBackByAPauseIsIssued) {
  makeHero({0, -6, 0});
  ArchetypeFollow& f =
      makeFollower({-3, 4, 0}, [](ArchetypeFollow& m) { m.FollowDuration = 0.1f; }, {{0, 0, 0}, {1, 0, 0}});
  // A duration of 0.1 is 6.4 frames, so the chase is over by the seventh and the path has begun
  // when the pause comes.
  h.step(8, kDt);
  ASSERT_FALSE(ArchetypeFollowProbe::chasing(f));
  GameConfig::GamePaused = true;
  h.step(64, kDt);  // the move under way ends; the next one waits for the game
  const Vector3 held = f.transform().position();
  // Shows that the follower is truly at rest; without this, movement after the pause could be the
  // old move still running.
  h.step(16, kDt);
  EXPECT_EQ(f.transform().position(), held);
  GameConfig::GamePaused = false;
  h.step(4, kDt);
  EXPECT_GT(Vector3::distance(f.transform().position(), held), 0.2f) << "the path goes on after the pause";
}

}  // namespace
}  // namespace bw
