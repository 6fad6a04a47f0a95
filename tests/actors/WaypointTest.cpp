#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "actors/Waypoint.h"
#include "actors/WaypointParent.h"
#include "core/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {
namespace {

// A binary fraction, so that whole seconds are whole numbers of exact frames.
constexpr float kDt = 1.f / 64;

// Path speed with the default fields: 10 / AnimationDuration 1 x AnimationUpwardSpeed 1.
constexpr float kPathSpeed = 10;

// The view runs x -5.4..5.4 and y -9.6..9.6; an actor counts as come into view below y 10.368.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startPlayField(h); }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  // A child of a tree being built, as a scene file lays it out (position relative to its parent).
  static SceneObject& point(SceneObject& parent, const std::string& name, Vector3 local,
                            const std::string& tag = "Waypoint", bool active = true) {
    SceneObject& p = parent.addChild(name);
    p.setTag(tag);
    p.transform().setLocalPosition(local);
    p.setActive(active);
    return p;
  }

  // An actor whose children are laid out by `children`, joined to the scene with its fields set.
  ArchetypeMove& makeActor(const std::string& name, Vector3 at, const std::function<void(ArchetypeMove&)>& setup,
                           const std::function<void(SceneObject&)>& children, SceneObject* parent = nullptr) {
    auto tree = std::make_unique<SceneObject>(name);
    tree->transform().setLocalPosition(at);
    auto& a = tree->addComponent<ArchetypeMove>();
    a.MoveSpeed = 0;
    setup(a);
    children(*tree);
    h.engine().adopt(std::move(tree), parent);
    return a;
  }
  // An actor at the origin on a path through the given world points, started at once.
  ArchetypeMove& pathActor(const std::vector<Vector3>& points, const std::function<void(ArchetypeMove&)>& setup) {
    return makeActor(
        "Walker", {0, 0, 0},
        [&](ArchetypeMove& a) {
          a.AnimateOnlyInCamera = false;
          a.RotateOnWaypoints = false;
          setup(a);
        },
        [&](SceneObject& o) {
          for (std::size_t i = 0; i < points.size(); ++i) point(o, "W" + std::to_string(i), points[i]);
        });
  }

  SceneObject* find(const std::string& name) { return h.engine().find(name, true); }

  std::vector<std::string> childNames(const SceneObject& o) {
    std::vector<std::string> out;
    for (const auto& c : o.children()) out.push_back(c->name());
    return out;
  }

  // The waypoints the actor stands on or is within a frame's travel of, frame by frame, each stay
  // noted once. Within a frame's travel, since a leg's completion may move on at once (a jump back
  // to the start, a removal) before the frame ends.
  std::vector<int> visits(ArchetypeMove& a, const std::vector<Vector3>& points, int frames) {
    std::vector<int> out;
    for (int f = 0; f <= frames; ++f) {
      if (f > 0) h.step(1, kDt);
      if (!h.engine().find("Walker", true)) break;
      const Vector3 p = a.transform().position();
      for (int i = 0; i < int(points.size()); ++i)
        if (Vector3::distance(p, points[std::size_t(i)]) < 0.2f && (out.empty() || out.back() != i)) out.push_back(i);
    }
    return out;
  }

  test::Harness h;
};

TEST_F(PathTest, PathIsBuiltFromWaypointChildrenAndPatternsInChildOrder) {
  ArchetypeMove& level = makeActor(
      "Level", {0, 0, 0}, [](ArchetypeMove&) {}, [](SceneObject&) {});
  ArchetypeMove& a = makeActor(
      "Fly", {1, 3, 0}, [](ArchetypeMove&) {},
      [](SceneObject& o) {
        point(o, "A", {0, 1, 0});
        SceneObject& pattern = point(o, "P", {2, 0, 0}, "WaypointsPattern");
        pattern.addComponent<WaypointParent>();
        point(pattern, "B", {0, 1, 0}).addComponent<Waypoint>();
        point(pattern, "C", {0, 2, 0});
        point(o, "Off", {0, 0, 0}, "Waypoint", false);
        SceneObject& offPattern = point(o, "Off Pattern", {0, 0, 0}, "WaypointsPattern", false);
        point(offPattern, "Under Off Pattern", {0, 0, 0});
        SceneObject& plain = point(o, "Plain", {0, 0, 0}, "");
        point(plain, "Nested", {0, 0, 0});
        point(o, "D", {-1, -1, 0});
      },
      &level.object());
  EXPECT_TRUE(a.HasWaypoints());
  EXPECT_FALSE(a.HasLocalParent()) << "built on the first frame";

  h.step(1, kDt);
  SceneObject* local = find("Parent-Fly");
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(a.HasLocalParent());
  EXPECT_EQ(local->parent(), &level.object());
  EXPECT_EQ(childNames(*local), (std::vector<std::string>{"Waypoints", "Fly"}));
  SceneObject* holder = local->findChild("Waypoints");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(childNames(*holder), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(a.object().parent(), local);
  EXPECT_EQ(a.transform().localPosition().y, 0.f);
  EXPECT_NEAR(local->transform().position().x, 1.f, 1e-5f);
  // Waypoints keep their world positions when they move under the holder.
  EXPECT_NEAR(holder->findChild("B")->transform().position().x, 3.f, 1e-5f);
  EXPECT_NEAR(holder->findChild("B")->transform().position().y, 4.f, 1e-5f);
  EXPECT_NEAR(holder->findChild("D")->transform().position().y, 2.f, 1e-5f);
  // What is not part of the path stays where it was.
  EXPECT_EQ(find("Off")->parent(), &a.object());
  EXPECT_EQ(find("Nested")->parent()->name(), "Plain");
  EXPECT_EQ(find("Under Off Pattern")->parent()->name(), "Off Pattern");
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

TEST_F(PathTest, WithoutWaypointsTheActorStaysAPlainActor) {
  // A pattern whose children carry no waypoint tag counts as a path for the query, yet gives none.
  ArchetypeMove& a = makeActor(
      "Drifter", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 2; },
      [](SceneObject& o) {
        SceneObject& pattern = point(o, "P", {0, 0, 0}, "WaypointsPattern");
        point(pattern, "Point without a tag", {1, 0, 0}, "");
      });
  EXPECT_TRUE(a.HasWaypoints());
  h.step(64, kDt);
  EXPECT_FALSE(a.HasLocalParent());
  EXPECT_EQ(find("Waypoints"), nullptr);
  EXPECT_EQ(find("Parent-Drifter"), nullptr);
  EXPECT_EQ(a.object().parent(), nullptr);
  EXPECT_NEAR(a.transform().position().y, -2.f, 1e-4f) << "its own transform still moves";
}

struct EndMode {
  const char* name;
  ArchetypeMove::AnimType type;
  bool destroyOnEnd;
  int waypoints;
  std::vector<int> visited;  // waypoints reached in the first 1.6 s, starting on waypoint 0
  bool existsAfter;
};

void PrintTo(const EndMode& c, std::ostream* os) { *os << c.name; }

class EndModes : public PathTest, public ::testing::WithParamInterface<EndMode> {};

TEST_P(EndModes, TheLastWaypointStopsLoopsOrTurnsBack) {
  const EndMode& c = GetParam();
  // 2.5 world units apart: a quarter of a second per leg.
  const std::vector<Vector3> all{{0, 0, 0}, {2.5f, 0, 0}, {2.5f, 2.5f, 0}};
  const std::vector<Vector3> points(all.begin(), all.begin() + c.waypoints);
  ArchetypeMove& a = pathActor(points, [&](ArchetypeMove& m) {
    m.AnimationType = c.type;
    m.DestroyOnEnd = c.destroyOnEnd;
  });
  EXPECT_EQ(visits(a, points, 104), c.visited);
  EXPECT_EQ(find("Walker") != nullptr, c.existsAfter);
  EXPECT_EQ(find("Parent-Walker") != nullptr, c.existsAfter) << "the local parent goes with the actor";
  EXPECT_EQ(find("Waypoints") != nullptr, c.existsAfter);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndModes,
    ::testing::Values(
        EndMode{"PingPongThree", ArchetypeMove::AnimType::PingPong, false, 3, {0, 1, 2, 1, 0, 1, 2}, true},
        EndMode{"PingPongTwo", ArchetypeMove::AnimType::PingPong, false, 2, {0, 1, 0, 1, 0, 1, 0}, true},
        EndMode{
            "LoopFromStart", ArchetypeMove::AnimType::LoopFromStart, false, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, true},
        EndMode{"OnceStays", ArchetypeMove::AnimType::Once, false, 3, {0, 1, 2}, true},
        EndMode{"OnceDestroyedAtTheEnd", ArchetypeMove::AnimType::Once, true, 3, {0, 1, 2}, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PathTest, LoopingJumpsBackWithTheStartingRotation) {
  const std::vector<Vector3> points{{0, 0, 0}, {0, 2.5f, 0}};
  ArchetypeMove& a = makeActor(
      "Walker", {0, 0, 0},
      [](ArchetypeMove& m) {
        m.AnimateOnlyInCamera = false;
        m.AnimationType = ArchetypeMove::AnimType::LoopFromStart;
        m.transform().setLocalRotationDegrees({0, 0, 30});
      },
      [&](SceneObject& o) {
        point(o, "W0", points[0]);
        point(o, "W1", points[1]);
      });
  h.step(17, kDt);  // the first frame builds the path; then the only leg, turning, and the jump back
  EXPECT_NEAR(Vector3::distance(a.transform().position(), points[0]), 0.f, 1e-3f);
  EXPECT_NEAR(a.transform().rotationDegrees().z, 30.f, 1e-2f);
}

struct PathSpeed {
  const char* name;
  float duration, upward, downward;
  float turnedDeg;
  float expected;  // world units per second
};

void PrintTo(const PathSpeed& c, std::ostream* os) { *os << c.name; }

class PathSpeeds : public PathTest, public ::testing::WithParamInterface<PathSpeed> {};

TEST_P(PathSpeeds, MovesAtTheSpeedForItsWayUp) {
  const PathSpeed& c = GetParam();
  ArchetypeMove& a = makeActor(
      "Walker", {0, 0, 0},
      [&](ArchetypeMove& m) {
        m.AnimateOnlyInCamera = false;
        m.RotateOnWaypoints = false;
        m.AnimationDuration = c.duration;
        m.AnimationUpwardSpeed = c.upward;
        m.AnimationDownwardSpeed = c.downward;
        m.transform().setLocalRotationDegrees({0, 0, c.turnedDeg});
      },
      [](SceneObject& o) {
        point(o, "W0", {0, 0, 0});
        point(o, "W1", {0, 0, 0});
      });
  // Waypoint 1 is far along x in the world, whichever way the actor is turned.
  find("W1")->transform().setPosition({100, 0, 0});
  h.step(33, kDt);  // the first frame builds the path, then half a second along it
  EXPECT_NEAR(a.transform().position().x, c.expected * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathSpeeds,
    ::testing::Values(PathSpeed{"Defaults", 1, 1, 1, 0, 10}, PathSpeed{"DurationTwo", 2, 1, 3, 0, 5},
                      PathSpeed{"UpwardSpeed", 1, 2, 3, 0, 20}, PathSpeed{"UpsideDown", 1, 2, 3, 180, 30},
                      PathSpeed{"UpsideDownDurationTwo", 2, 2, 3, 180, 15},
                      PathSpeed{"TiltedIsUpright", 1, 2, 3, 80, 20}, PathSpeed{"TiltedPastSideways", 1, 2, 3, 100, 30}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PathTest, ThePathDriftsWithTheLocalParent) {
  ArchetypeMove& a = pathActor({{0, 0, 0}, {0, 2.5f, 0}}, [](ArchetypeMove& m) {
    m.MoveSpeed = 2;
    m.MovementDir = ArchetypeMove::Dirs::Left;
    m.AnimationType = ArchetypeMove::AnimType::PingPong;
  });
  auto drift = [](int frames) { return -2 * float(frames) * kDt; };
  h.step(17, kDt);  // the first frame builds the path; a quarter of a second later waypoint 1 is reached
  EXPECT_NEAR(find("Parent-Walker")->transform().position().x, drift(17), 1e-4f);
  EXPECT_NEAR(find("W1")->transform().position().x, drift(17), 1e-4f);
  // A leg runs in the world, to where its waypoint was when the leg began.
  EXPECT_NEAR(a.transform().position().x, 0.f, 1e-4f);
  EXPECT_NEAR(a.transform().position().y, 2.5f, 1e-4f);
  // The way back heads for waypoint 0 where the drift has taken it by then.
  h.step(17, kDt);
  EXPECT_NEAR(a.transform().position().x, drift(17), 1e-4f);
  EXPECT_NEAR(a.transform().position().y, 0.f, 1e-4f);
  EXPECT_NEAR(find("W0")->transform().position().x, drift(34), 1e-4f);
}

struct ParentSpeed {
  const char* name;
  bool useParentSpeed;
  float expectedSpeed;
};

void PrintTo(const ParentSpeed& c, std::ostream* os) { *os << c.name; }

class ParentSpeeds : public PathTest, public ::testing::WithParamInterface<ParentSpeed> {};

TEST_P(ParentSpeeds, APathUnderAnotherActorTakesItsDirection) {
  const ParentSpeed& c = GetParam();
  ArchetypeMove& level = makeActor(
      "Level", {0, 0, 0},
      [](ArchetypeMove& m) {
        m.MoveSpeed = 3;
        m.MovementDir = ArchetypeMove::Dirs::Right;
      },
      [](SceneObject&) {});
  ArchetypeMove& a = makeActor(
      "Walker", {0, 0, 0},
      [&](ArchetypeMove& m) {
        m.MoveSpeed = 1;
        m.MovementDir = ArchetypeMove::Dirs::Up;
        m.UseParentSpeed = c.useParentSpeed;
      },
      [](SceneObject& o) {
        point(o, "W0", {0, 0, 0});
      },
      &level.object());
  h.step(1, kDt);
  EXPECT_EQ(a.MovementDir, ArchetypeMove::Dirs::Right);
  EXPECT_EQ(a.MoveSpeed, c.expectedSpeed);
  h.step(63, kDt);
  // The local parent moves on top of the level it sits in.
  EXPECT_NEAR(find("Parent-Walker")->transform().localPosition().x, c.expectedSpeed, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParentSpeeds,
                         ::testing::Values(ParentSpeed{"OwnSpeed", false, 1}, ParentSpeed{"ParentsSpeed", true, 3}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(PathTest, ThePathWaitsUntilTheActorComesIntoView) {
  ArchetypeMove& level = makeActor(
      "Level", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 4; }, [](SceneObject&) {});
  ArchetypeMove& a = makeActor(
      "Walker", {0, 12.368f, 0}, [](ArchetypeMove&) {},
      [](SceneObject& o) {
        point(o, "W0", {0, 0, 0});
        point(o, "W1", {3, 0, 0});
      },
      &level.object());
  h.step(16, kDt);  // the level has brought it down 1 world unit: still above the view
  EXPECT_TRUE(a.AnimateOnlyInCamera);
  EXPECT_NEAR(a.transform().position().x, 0.f, 1e-5f);
  EXPECT_EQ(a.transform().rotation(), Quaternion::identity()) << "no turning before the path starts";
  h.step(48, kDt);
  EXPECT_FALSE(a.AnimateOnlyInCamera);
  EXPECT_GT(a.transform().position().x, 1.f);
}

TEST_F(PathTest, APathMoveAskedForDuringThePauseStartsAfterIt) {
  GameConfig::GamePaused = true;
  ArchetypeMove& a = pathActor({{0, 0, 0}, {2.5f, 0, 0}}, [](ArchetypeMove&) {});
  h.step(32, kDt);
  EXPECT_EQ(a.transform().position().x, 0.f);
  GameConfig::GamePaused = false;
  h.step(8, kDt);
  EXPECT_GT(a.transform().position().x, 0.5f);
}

TEST_F(PathTest, TurnsItsLowerSideTowardTheWayItGoes) {
  ArchetypeMove& a = makeActor(
      "Walker", {0, 0, 0}, [](ArchetypeMove& m) { m.AnimateOnlyInCamera = false; },
      [](SceneObject& o) {
        point(o, "W0", {0, 0, 0});
        point(o, "W1", {40, 0, 0});
      });
  h.step(192, kDt);  // three seconds along a four-second leg to the right
  const Vector3 up = a.transform().up();
  EXPECT_NEAR(up.x, -1.f, 0.01f) << "up points back toward the leg's start";
  EXPECT_NEAR(up.y, 0.f, 0.05f);
}

TEST_F(PathTest, WithoutRotateOnWaypointsTheActorKeepsItsRotation) {
  ArchetypeMove& a = pathActor({{0, 0, 0}, {40, 0, 0}}, [](ArchetypeMove&) {});
  h.step(64, kDt);
  EXPECT_GT(a.transform().position().x, 9.f);
  EXPECT_EQ(a.transform().rotation(), Quaternion::identity());
}

struct Unwalkable {
  const char* name;
  std::vector<Vector3> points;
  std::function<void(ArchetypeMove&)> setup;
};

void PrintTo(const Unwalkable& c, std::ostream* os) { *os << c.name; }

class UnwalkablePaths : public PathTest, public ::testing::WithParamInterface<Unwalkable> {};

TEST_P(UnwalkablePaths, LeaveTheActorWhereItIs) {
  const Unwalkable& c = GetParam();
  ArchetypeMove& a = pathActor(c.points, c.setup);
  h.step(64, kDt);
  const Vector3 p = a.transform().position();
  EXPECT_EQ(p.x, 0.f);
  EXPECT_EQ(p.y, 0.f);
  EXPECT_EQ(a.transform().rotation(), Quaternion::identity());
  EXPECT_TRUE(a.HasLocalParent());
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwalkablePaths,
    ::testing::Values(
        Unwalkable{"OneWaypoint", {{2, 0, 0}}, [](ArchetypeMove& m) { m.RotateOnWaypoints = true; }},
        Unwalkable{"NoUpwardSpeed", {{0, 0, 0}, {2, 0, 0}}, [](ArchetypeMove& m) { m.AnimationUpwardSpeed = 0; }},
        Unwalkable{"BeingRemoved", {{0, 0, 0}, {2, 0, 0}}, [](ArchetypeMove& m) { m.IsDestroyed = true; }}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PathTest, AWaypointRemovedOnTheWayEndsThePathAtTheOneBefore) {
  const std::vector<Vector3> points{{0, 0, 0}, {2.5f, 0, 0}, {2.5f, 2.5f, 0}};
  ArchetypeMove& a = pathActor(points, [](ArchetypeMove&) {});
  h.step(8, kDt);
  h.engine().destroy(find("W2"));
  h.step(64, kDt);
  EXPECT_NEAR(Vector3::distance(a.transform().position(), points[1]), 0.f, 1e-4f);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

struct Removal {
  const char* name;
  std::function<void(Engine&, ArchetypeMove&)> remove;
  bool levelStays;
};

void PrintTo(const Removal& c, std::ostream* os) { *os << c.name; }

class Removals : public PathTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(Removals, TakeTheLocalParentAndWaypointsAlong) {
  SceneObject& level = h.make("Level");
  ArchetypeMove& a = makeActor(
      "Walker", {0, 0, 0}, [](ArchetypeMove& m) { m.AnimateOnlyInCamera = false; },
      [](SceneObject& o) {
        point(o, "W0", {0, 0, 0});
        point(o, "W1", {2, 0, 0});
      },
      &level);
  h.step(4, kDt);
  ASSERT_NE(find("Parent-Walker"), nullptr);
  GetParam().remove(h.engine(), a);
  h.step(1, kDt);
  for (const char* gone : {"Walker", "Parent-Walker", "Waypoints", "W1"}) EXPECT_EQ(find(gone), nullptr) << gone;
  EXPECT_EQ(find("Level") != nullptr, GetParam().levelStays);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Removals,
    ::testing::Values(Removal{"DestroyObject", [](Engine&, ArchetypeMove& a) { a.DestroyObject(); }, true},
                      Removal{"ActorAloneAsBubblesDo", [](Engine& e, ArchetypeMove& a) { e.destroy(&a.object()); },
                              true},
                      Removal{"ItsFormerParent", [](Engine& e, ArchetypeMove&) { e.destroy(e.find("Level")); }, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PathTest, DestroyObjectOfAPlainActorRemovesJustTheActor) {
  SceneObject& level = h.make("Level");
  ArchetypeMove& a = makeActor(
      "Plain", {0, 0, 0}, [](ArchetypeMove&) {}, [](SceneObject& o) { o.addChild("Decoration"); }, &level);
  h.step(1, kDt);
  a.DestroyObject();
  h.step(1, kDt);
  EXPECT_EQ(find("Plain"), nullptr);
  EXPECT_EQ(find("Decoration"), nullptr);
  EXPECT_NE(find("Level"), nullptr);
}

// The path demo scene of the game's own content, played with a finger held down (the game manager
// freezes time the moment no finger touches), the level scrolling down.
class PathDemo : public PathTest {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    Content::install(h.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
    ASSERT_TRUE(h.engine().scenes().load("PathDemo"));
    h.touch({540, 300});
    h.step(1, kDt);
  }
  void TearDown() override {
    Engine::current().resources().setRoots({});
    PathTest::TearDown();
  }
  float x(const char* name) { return find(name)->transform().position().x; }
};

TEST_F(PathDemo, EachEndModeRunsItsCourseAndTheLimiterClearsThemAll) {
  const char* const actors[] = {"Villager PingPong", "Fly Loop", "Fly Once", "Fly PingPong"};
  h.step(1, kDt);
  for (const char* name : actors) {
    ASSERT_NE(find(name), nullptr) << name;
    EXPECT_EQ(find(name)->parent()->name(), std::string("Parent-") + name);
    EXPECT_EQ(find(name)->parent()->parent()->name(), "Level");
  }

  // Eight seconds: the villager walks to and fro between its two points, the looping fly jumps
  // back to its first corner now and then, the zig-zag fly is removed at its end.
  float villagerLeast = 1e9f, villagerMost = -1e9f;
  int loopJumps = 0;
  Vector3 loopWas = find("Fly Loop")->transform().position();
  for (int f = 0; f < 8 * 64; ++f) {
    h.step(1, kDt);
    villagerLeast = std::min(villagerLeast, x("Villager PingPong"));
    villagerMost = std::max(villagerMost, x("Villager PingPong"));
    const Vector3 loopIs = find("Fly Loop")->transform().position();
    if (Vector3::distance(loopIs, loopWas) > 1) ++loopJumps;
    loopWas = loopIs;
  }
  EXPECT_NEAR(villagerLeast, -2.f, 1e-3f);
  EXPECT_NEAR(villagerMost, 2.f, 1e-3f);
  EXPECT_GE(loopJumps, 2);
  EXPECT_EQ(find("Fly Once"), nullptr);
  EXPECT_EQ(find("Parent-Fly Once"), nullptr);
  EXPECT_EQ(h.engine().find("ZigZag", true), nullptr);

  // By then everything has scrolled out of the play area at the bottom.
  h.step(16 * 64, kDt);
  for (const char* name : actors) {
    EXPECT_EQ(find(name), nullptr) << name;
    EXPECT_EQ(find((std::string("Parent-") + name).c_str()), nullptr) << name;
  }
  EXPECT_EQ(find("Waypoints"), nullptr);
  EXPECT_NE(find("Level"), nullptr);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

}  // namespace
}  // namespace bw
