/*
 * Builds small scenes by hand, steps them in exact fractions of a second and compares where
 * ArchetypeMove actors end up, whether they still exist and what was logged. ActorTest supplies
 * the harness and makeActor, which fills in an actor's fields and then hands its tree to the
 * engine, because creation runs at that moment and reads them. The other actor fixtures build on
 * it, while the content and layer tests make a harness of their own and read JSON or the game's
 * files. Removal takes effect at the end of a frame, so tests expecting it look the actor up by
 * name, not through its reference.
 */
#include "actors/ArchetypeMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {

// Reaches the actor's own state, as the path and hit rules will.
struct ArchetypeMoveProbe {
  static SceneObject* moving(const ArchetypeMove& a) { return a._movingTransform.get(); }
  // Creation points the moving transform at the actor's own object, so a replacement has to be set
  // after the actor was adopted.
  static void setMoving(ArchetypeMove& a, SceneObject* o) { a._movingTransform = Ref<SceneObject>(o); }
  static ArchetypeMove* parentMove(const ArchetypeMove& a) { return a._parentMove.get(); }
  static SceneObject* player(const ArchetypeMove& a) { return a._player.get(); }
  static Hero* playerScript(const ArchetypeMove& a) { return a._playerScript.get(); }
  static Camera* camera(const ArchetypeMove& a) { return a.MainCamera.get(); }
  static SceneObject* bgRect(const ArchetypeMove& a) { return a._bgRectTransform.get(); }
  static Quaternion startingRotation(const ArchetypeMove& a) { return a._startingRotation; }
  static float targetAnimSpeed(const ArchetypeMove& a) { return a._targetAnimSpeed; }
  static float moveWaitingTime(const ArchetypeMove& a) { return a._moveWaitingTime; }
};

namespace {

// A binary fraction, so that whole seconds are whole numbers of exact frames.
constexpr float kDt = 1.f / 64;

// A field in play: a main camera of orthographic size 9.6 on the 1080 x 1920 screen, so that the
// view runs x -5.4..5.4 and y -9.6..9.6. In viewport terms an actor is "in view" below y 10.368
// (1.04), and beyond the sides outside x ±5.94 (-0.05 and 1.05), and far below under y -28.8 (-1).
class ActorTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startPlayField(h); }
  // GameConfig is static and outlives the fixture: without this, a test that leaves the game
  // paused or changes the speed setting would alter the tests after it.
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  // An actor with its fields set before it joins the scene, as a scene file would set them.
  template <class Setup>
  ArchetypeMove& makeActor(const std::string& name, Vector3 at, Setup&& setup, SceneObject* parent = nullptr,
                           const std::string& tag = "", int layer = 0) {
    // The tree is filled in while still outside the scene. Adopting it runs the actor's creation,
    // which reads the tag and the fields, so anything set later would miss that step. The returned
    // reference stays valid after the move because only the ownership of the tree changes hands.
    auto tree = std::make_unique<SceneObject>(name);
    tree->setTag(tag);
    tree->setLayer(layer);
    tree->transform().setLocalPosition(at);
    auto& a = tree->addComponent<ArchetypeMove>();
    setup(a);
    h.engine().adopt(std::move(tree), parent);
    return a;
  }
  ArchetypeMove& makeActor(const std::string& name, Vector3 at, SceneObject* parent = nullptr) {
    return makeActor(
        name, at, [](ArchetypeMove&) {}, parent);
  }

  // The second argument makes the search include inactive objects, so false means that the object
  // is gone and not merely switched off.
  bool exists(const std::string& name) { return h.engine().find(name, true) != nullptr; }

  test::Harness h;
};

TEST_F(ActorTest, CreationTakesTheHeroTheCameraAndTheParentsActorAndSetsTheDepthByTag) {
  Engine::current().resources().setRoots({BW_CONTENT_DIR});  // the hero's power-up rings
  SceneObject& hero = h.make("Hero");
  hero.setTag("Player");
  auto& heroScript = hero.addComponent<ArchetypePlayer>();
  ArchetypeMove& level = makeActor("Level", {0, 0, 0});
  // The fly starts at depth 5 so that the depth chosen by its tag, -0.1, can be told from the one
  // it was given. The level has no tag and keeps its z of 0.
  ArchetypeMove& fly = makeActor(
      "Fly", {1, 2, 5},
      [](ArchetypeMove& a) {
        a.AnimationDuration = 2;
        a.AnimationUpwardSpeed = 3;
      },
      &level.object(), "Fly");

  EXPECT_EQ(ArchetypeMoveProbe::player(fly), &hero);
  EXPECT_EQ(ArchetypeMoveProbe::playerScript(fly), &heroScript);
  EXPECT_EQ(ArchetypeMoveProbe::camera(fly), Camera::mainCamera());
  EXPECT_EQ(ArchetypeMoveProbe::moving(fly), &fly.object());
  EXPECT_EQ(ArchetypeMoveProbe::parentMove(fly), &level);
  EXPECT_EQ(ArchetypeMoveProbe::parentMove(level), nullptr);
  EXPECT_FLOAT_EQ(fly.AnimationDuration, 5.f) << "10 / the value set";
  // 15 is the upward speed 3 times the replaced duration 5. With the duration as it was set, 2,
  // the product would be 6, so the order of the two calculations in creation matters.
  EXPECT_FLOAT_EQ(ArchetypeMoveProbe::targetAnimSpeed(fly), 15.f);
  EXPECT_EQ(fly.transform().position(), (Vector3{1, 2, -0.1f})) << "x and y kept, z by tag";
  EXPECT_EQ(level.transform().position().z, 0.f);
  // Being carried by another actor, as the fly is by the level, is not enough to count as having a
  // local parent.
  EXPECT_FALSE(fly.HasLocalParent());
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

TEST_F(ActorTest, StartingRotationIsTheWorldRotationOnCreation) {
  // The 30 degrees are in place before creation and the 90 come after it. Reading 30 at the end
  // shows that the rotation is stored once and does not follow the object's later turns. The actor
  // has no parent, so its local and world rotations agree.
  ArchetypeMove& a = makeActor("Turned", {0, 0, 0}, [](ArchetypeMove& m) {
    m.transform().setLocalRotationDegrees({0, 0, 30});
  });
  a.transform().setLocalRotationDegrees({0, 0, 90});
  EXPECT_NEAR(ArchetypeMoveProbe::startingRotation(a).rotationDegrees().z, 30.f, 1e-3f);
}

TEST_F(ActorTest, WithoutAHeroTheActorStillMovesAndNothingIsReported) {
  ArchetypeMove& a = makeActor("Lonely", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  EXPECT_EQ(ArchetypeMoveProbe::player(a), nullptr);
  EXPECT_EQ(ArchetypeMoveProbe::playerScript(a), nullptr);
  // 64 frames of 1/64 s make one second, and the direction is left at its default, Down, so speed
  // 1 ends at y -1.
  h.step(64, kDt);
  EXPECT_NEAR(a.transform().position().y, -1.f, 1e-4f);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

// One row of the straight-line table. Each case starts at (1, 1, 0), and afterTwoSeconds is the
// resulting position, not the distance covered.
struct Straight {
  const char* name;
  ArchetypeMove::Dirs dir;
  float speed;
  bool enabled;
  Vector3 afterTwoSeconds;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails;
// otherwise it would dump the struct's bytes.
void PrintTo(const Straight& c, std::ostream* os) { *os << c.name; }

class StraightMovement : public ActorTest, public ::testing::WithParamInterface<Straight> {};

TEST_P(StraightMovement, TravelsTheSpeedPerSecondAlongItsDirection) {
  const Straight& c = GetParam();
  ArchetypeMove& a = makeActor("Mover", {1, 1, 0}, [&](ArchetypeMove& m) {
    m.MovementDir = c.dir;
    m.MoveSpeed = c.speed;
    m.MoveEnabled = c.enabled;
  });
  // 128 frames of 1/64 s are two seconds. Left at 1.5 covers 3 units, from x 1 to -2; Up at 2
  // covers 4, from y 1 to 5.
  h.step(128, kDt);
  const Vector3 p = a.transform().position();
  EXPECT_NEAR(p.x, c.afterTwoSeconds.x, 1e-4f);
  EXPECT_NEAR(p.y, c.afterTwoSeconds.y, 1e-4f);
  EXPECT_EQ(p.z, 0.f);
}

// The last three cases all stay at (1, 1, 0). A negative speed stands still like a zero one
// instead of reversing the direction: Down at -2 does not climb to y 5.
INSTANTIATE_TEST_SUITE_P(Cases, StraightMovement,
                         ::testing::Values(Straight{"Left", ArchetypeMove::Dirs::Left, 1.5f, true, {-2, 1, 0}},
                                           Straight{"Right", ArchetypeMove::Dirs::Right, 1.5f, true, {4, 1, 0}},
                                           Straight{"Up", ArchetypeMove::Dirs::Up, 2.f, true, {1, 5, 0}},
                                           Straight{"Down", ArchetypeMove::Dirs::Down, 2.f, true, {1, -3, 0}},
                                           Straight{"ZeroSpeed", ArchetypeMove::Dirs::Down, 0.f, true, {1, 1, 0}},
                                           Straight{"NegativeSpeed", ArchetypeMove::Dirs::Down, -2.f, true, {1, 1, 0}},
                                           Straight{"Disabled", ArchetypeMove::Dirs::Down, 2.f, false, {1, 1, 0}}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(ActorTest, ALongFrameMovesExactlyTheSpeedAndNoMore) {
  ArchetypeMove& a = makeActor("Mover", {0, 0, 0}, [](ArchetypeMove& m) {
    m.MovementDir = ArchetypeMove::Dirs::Right;
    m.MoveSpeed = 2;
  });
  // Speed times time would give 2 x 1.75 = 3.5 units. The expected 2 is what one full second
  // gives, so a long stall cannot throw an actor further than its speed in a single frame.
  h.step(1, 1.75f);
  EXPECT_FLOAT_EQ(a.transform().position().x, 2.f);
}

TEST_F(ActorTest, MovementFollowsTheTimeScale) {
  ArchetypeMove& a = makeActor("Mover", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 2; });
  // At half time scale the 64 frames count as half a second, so speed 2 covers one unit. The
  // second run at scale 0 must add nothing to that.
  h.engine().time().setTimeScale(0.5f);
  h.step(64, kDt);
  EXPECT_NEAR(a.transform().position().y, -1.f, 1e-4f);
  h.engine().time().setTimeScale(0);
  h.step(64, kDt);
  EXPECT_NEAR(a.transform().position().y, -1.f, 1e-4f) << "slow motion stands still";
}

TEST_F(ActorTest, TheGameSpeedSettingDoesNotEnterTheMovement) {
  ArchetypeMove& a = makeActor("Mover", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 2; });
  // If this setting were a factor in the movement, the actor would still be at y 0 after the
  // second instead of at -2.
  GameConfig::GameSpeedModifier = 0;
  h.step(64, kDt);
  EXPECT_NEAR(a.transform().position().y, -2.f, 1e-4f);
}

TEST_F(ActorTest, ActorsUnderAMovingParentTravelWithIt) {
  ArchetypeMove& level = makeActor("Level", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  ArchetypeMove& fly = makeActor(
      "Fly", {2, 3, 0},
      [](ArchetypeMove& m) {
        m.MovementDir = ArchetypeMove::Dirs::Left;
        m.MoveSpeed = 0.5f;
      },
      &level.object());
  // In two seconds the level carries the fly down 2 units, from y 3 to 1, while the fly's own step
  // takes it 1 unit left, from x 2 to 1. The two movements add up without disturbing each other.
  h.step(128, kDt);
  EXPECT_NEAR(fly.transform().position().x, 1.f, 1e-4f);
  EXPECT_NEAR(fly.transform().position().y, 1.f, 1e-4f);
}

// Only one of the two flags is set in each case, so each has to be enough to stop the actors by
// itself.
struct Stopped {
  const char* name;
  bool paused, over;
};

void PrintTo(const Stopped& c, std::ostream* os) { *os << c.name; }

class WhileStopped : public ActorTest, public ::testing::WithParamInterface<Stopped> {};

// Each actor here has something to do on its very first running frame: Mover moves, Beside stands
// past the side limit and may be removed, Leaver is in view and lets go of the level, and Seen
// becomes removable. After 32 stopped frames none of it may have happened; after one running frame
// all of it must have.
TEST_P(WhileStopped, NothingRunsNeitherMovementNorRemovalNorLettingGo) {
  GameConfig::GamePaused = GetParam().paused;
  GameConfig::GameOver = GetParam().over;
  ArchetypeMove& level = makeActor("Level", {0, 0, 0});
  ArchetypeMove& mover = makeActor("Mover", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  makeActor("Beside", {-7, 0, 0}, [](ArchetypeMove& m) { m.DontAutoDestroy = false; });
  ArchetypeMove& leaver = makeActor(
      "Leaver", {0, 0, 0}, [](ArchetypeMove& m) { m.LeaveParentInCamera = true; }, &level.object());
  ArchetypeMove& seen = makeActor("Seen", {0, 0, 0});
  // Set by hand, because the test decides when the actor counts as seen. It is this flag, not the
  // position, that later turns DontAutoDestroy off.
  seen.IsInView = true;
  h.step(32, kDt);
  EXPECT_EQ(mover.transform().position().y, 0.f);
  EXPECT_TRUE(exists("Beside"));
  EXPECT_EQ(leaver.object().parent(), &level.object());
  EXPECT_TRUE(seen.DontAutoDestroy);

  GameConfig::GamePaused = false;
  GameConfig::GameOver = false;
  h.step(1, kDt);
  EXPECT_LT(mover.transform().position().y, 0.f);
  EXPECT_EQ(leaver.object().parent(), nullptr);
  // Reading this reference is still allowed: Seen has become removable but stands in the middle of
  // the view, so it was not removed.
  EXPECT_FALSE(seen.DontAutoDestroy);
  EXPECT_FALSE(exists("Beside"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WhileStopped,
                         ::testing::Values(Stopped{"Paused", true, false}, Stopped{"GameOver", false, true}),
                         [](const auto& each) { return std::string(each.param.name); });

// One spot for a removable actor. The layer matters because a background actor, on layer 8, is
// kept wherever it stands.
struct Placement {
  const char* name;
  Vector3 at;
  int layer;
  bool removed;
};

void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class RemovalOffScreen : public ActorTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(RemovalOffScreen, ARemovableActorGoesOnItsFirstUpdateOnlyWhenBeyondTheSidesOrFarBelow) {
  const Placement& c = GetParam();
  // Removable from the start, even before it was ever seen.
  makeActor(
      "Actor", c.at, [](ArchetypeMove& m) { m.DontAutoDestroy = false; }, nullptr, "", c.layer);
  // A single frame is enough, since the position is judged on the first update and the removal is
  // carried out by the end of that frame.
  h.step(1, kDt);
  EXPECT_EQ(exists("Actor"), !c.removed);
}

// The pairs lie close to either side of each limit: 6 and 5.9 around 5.94, -29 and -28.5 around
// -28.8. Nothing is removed for being above the view, even at y 40, since actors wait there until
// the level brings them down.
INSTANTIATE_TEST_SUITE_P(Cases, RemovalOffScreen,
                         ::testing::Values(Placement{"PastTheLeftSide", {-6, 0, 0}, 0, true},
                                           Placement{"JustInsideTheLeftMargin", {-5.9f, 0, 0}, 0, false},
                                           Placement{"PastTheRightSide", {6, 0, 0}, 0, true},
                                           Placement{"JustInsideTheRightMargin", {5.9f, 0, 0}, 0, false},
                                           Placement{"AScreenBelowTheBottom", {0, -29, 0}, 0, true},
                                           Placement{"LessThanAScreenBelow", {0, -28.5f, 0}, 0, false},
                                           Placement{"FarAboveTheTop", {0, 40, 0}, 0, false},
                                           Placement{"InView", {0, 0, 0}, 0, false},
                                           Placement{"BackgroundBesideTheScreen", {-8, 0, 0}, 8, false},
                                           Placement{"BackgroundFarBelow", {0, -40, 0}, 8, false}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(ActorTest, ARemovedActorStillMovesInTheFrameThatRemovesIt) {
  ArchetypeMove& a = makeActor("Actor", {-6, 0, 0}, [](ArchetypeMove& m) {
    m.DontAutoDestroy = false;
    m.MoveSpeed = 1;
  });
  // Starts at a value the actor cannot reach, so a watcher that did not run would be noticed.
  float y = 1;
  // Reads the actor's position after the updates of the frame but before the removal takes effect.
  // Its actor pointer dangles once that frame is over, so the test must not step a second time.
  struct Watch : Behaviour {
    ArchetypeMove* actor;
    float* y;
    void afterFrame() override { *y = actor->transform().position().y; }
  };
  // The watcher's pointers have no initial values and must both be set before the first step calls
  // afterFrame.
  Watch& w = h.make("Watch").addComponent<Watch>();
  w.actor = &a;
  w.y = &y;
  h.step(1, kDt);
  // Speed 1 for one frame of 1/64 s: the actor takes its step down even though the same frame
  // throws it away.
  EXPECT_FLOAT_EQ(y, -kDt);
  EXPECT_FALSE(exists("Actor"));
}

TEST_F(ActorTest, APlainActorBecomesRemovableOnceSeenAndIsThenThrownAwayBeyondTheSide) {
  ArchetypeMove& a = makeActor("Fly", {-5, 0, 0}, [](ArchetypeMove& m) {
    m.MovementDir = ArchetypeMove::Dirs::Left;
    m.MoveSpeed = 1;
  });
  // One second at speed 1 takes the fly from x -5 to -6, past the limit of -5.94, yet it is kept
  // because DontAutoDestroy is on by default.
  h.step(64, kDt);
  EXPECT_TRUE(a.DontAutoDestroy) << "never seen: kept however far it goes";
  EXPECT_TRUE(exists("Fly"));

  a.IsInView = true;
  // The same frame first turns DontAutoDestroy off and then checks the position. The reference is
  // dead after this call, so only the name may be used.
  h.step(1, kDt);  // removable from here, and thrown away at once (the actor is gone now)
  EXPECT_FALSE(exists("Fly")) << "already beyond the side";
}

// Lone is the control: it differs from the carrier only in having no passenger, so the passenger
// must be what keeps the carrier from becoming removable.
TEST_F(ActorTest, AnActorCarryingAnotherActorStaysUnremovable) {
  ArchetypeMove& carrier = makeActor("Carrier", {0, 0, 0});
  makeActor("Passenger", {0, 0, 0}, &carrier.object());
  ArchetypeMove& lone = makeActor("Lone", {0, 0, 0});
  carrier.IsInView = lone.IsInView = true;
  h.step(1, kDt);
  EXPECT_TRUE(carrier.DontAutoDestroy);
  EXPECT_FALSE(lone.DontAutoDestroy);
}

TEST_F(ActorTest, AnInactivePassengerDoesNotCountAgainstRemoval) {
  ArchetypeMove& carrier = makeActor("Carrier", {0, 0, 0});
  ArchetypeMove& passenger = makeActor("Passenger", {0, 0, 0}, &carrier.object());
  // Switched off before the first step, because the check for passengers is made in the frame in
  // which the carrier has been seen.
  passenger.object().setActive(false);
  carrier.IsInView = true;
  h.step(1, kDt);
  EXPECT_FALSE(carrier.DontAutoDestroy);
}

// The limit is y 10.368. At 10.5 the actor waits, with not even a rounding difference in its
// position; at 10.3 the next frame switches MoveEnabled on and already takes a step of 1/64.
TEST_F(ActorTest, MoveOnceInCameraWaitsAboveTheViewAndStartsWhenItComesIn) {
  ArchetypeMove& a = makeActor("Late", {0, 10.5f, 0}, [](ArchetypeMove& m) {
    m.MoveEnabled = false;
    m.MoveOnceInCamera = true;
    m.MovementDir = ArchetypeMove::Dirs::Down;
    m.MoveSpeed = 1;
  });
  h.step(32, kDt);
  EXPECT_FALSE(a.MoveEnabled);
  EXPECT_EQ(a.transform().position().y, 10.5f) << "above viewport y 1.04";

  a.transform().setPosition({0, 10.3f, 0});
  h.step(1, kDt);
  EXPECT_TRUE(a.MoveEnabled);
  EXPECT_FLOAT_EQ(a.transform().position().y, 10.3f - kDt) << "moves in the frame it starts";
}

// The delay of 2 s is 128 frames. After 127 the waiting time stands at 127/64 = 1.984 s and
// nothing has moved; the 128th frame reaches 2, resets the counter to 0, enables the movement and
// takes the first step, all at once.
TEST_F(ActorTest, MoveDelayIsCountedInViewThenMovementStarts) {
  ArchetypeMove& a = makeActor("Late", {0, 0, 0}, [](ArchetypeMove& m) {
    m.MoveEnabled = false;
    m.MoveOnceInCamera = true;
    m.MoveDelay = 2;
    m.MovementDir = ArchetypeMove::Dirs::Right;
    m.MoveSpeed = 1;
  });
  h.step(127, kDt);
  EXPECT_FALSE(a.MoveEnabled);
  EXPECT_EQ(a.transform().position().x, 0.f);
  EXPECT_FLOAT_EQ(ArchetypeMoveProbe::moveWaitingTime(a), 127 * kDt);
  h.step(1, kDt);
  EXPECT_TRUE(a.MoveEnabled);
  EXPECT_EQ(ArchetypeMoveProbe::moveWaitingTime(a), 0.f);
  EXPECT_FLOAT_EQ(a.transform().position().x, kDt);
}

// With both options set, the end of the delay means letting go of the parent in place of starting
// to move. That is why the speed of 3 shows no effect, even in the two seconds after the release.
TEST_F(ActorTest, WithLeaveParentTheDelayedActorLetsGoAfterTheDelayAndNeverMovesItself) {
  ArchetypeMove& level = makeActor("Level", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  ArchetypeMove& a = makeActor(
      "Villager", {2, 3, 0},
      [](ArchetypeMove& m) {
        m.MoveEnabled = false;
        m.MoveOnceInCamera = true;
        m.MoveDelay = 2;
        m.LeaveParentInCamera = true;
        m.MoveSpeed = 3;
      },
      &level.object());
  h.step(127, kDt);
  EXPECT_EQ(a.object().parent(), &level.object()) << "still carried during the delay";
  h.step(1, kDt);
  EXPECT_EQ(a.object().parent(), nullptr);
  const Vector3 letGo = a.transform().position();
  // The level has moved 2 units down in 128 frames, so 3 - 2 = 1. The tolerance is far smaller
  // than one step of 1/64, which means that the level's move in the frame of the release is
  // included.
  EXPECT_NEAR(letGo.y, 1.f, 1e-3f) << "world position kept";
  EXPECT_EQ(letGo.x, 2.f);
  h.step(128, kDt);
  EXPECT_FALSE(a.MoveEnabled);
  EXPECT_EQ(a.transform().position(), letGo);
}

TEST_F(ActorTest, LeaveParentInCameraLetsGoOnlyOnceInViewAndKeepsMoving) {
  ArchetypeMove& level = makeActor("Level", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  ArchetypeMove& a = makeActor(
      "Drifter", {0, 11, 0},
      [](ArchetypeMove& m) {
        m.LeaveParentInCamera = true;
        m.MovementDir = ArchetypeMove::Dirs::Left;
        m.MoveSpeed = 1;
      },
      &level.object());
  // Above viewport y 1.04 (y 10.368): carried down by the level at one unit a second.
  h.step(32, kDt);
  EXPECT_EQ(a.object().parent(), &level.object());
  h.step(16, kDt);
  EXPECT_EQ(a.object().parent(), nullptr);
  const Vector3 p = a.transform().position();
  EXPECT_LT(p.y, 10.368f);
  // The release may come at most two steps below the limit. A later one would show as a lower y,
  // because the level goes on carrying the actor until then.
  EXPECT_GT(p.y, 10.368f - 2 * kDt);
  h.step(64, kDt);
  EXPECT_NEAR(a.transform().position().x, p.x - 1, 1e-4f);
  EXPECT_EQ(a.transform().position().y, p.y) << "no longer carried";
}

// A background actor on layer 8 whose picture's rectangle hangs below its position: the rectangle
// (10 x 10 world units) has its top edge one unit below the actor.
class BackgroundTest : public ActorTest {
 protected:
  // Hands over a tree whose picture is already in place, because creation looks for the rectangle
  // and warns if there is none. Without the picture, the same actor tests that warning.
  ArchetypeMove& makeBackground(Vector3 at, bool withRect = true) {
    auto tree = std::make_unique<SceneObject>("Background");
    tree->setLayer(ArchetypeMove::kBackgroundLayer);
    tree->transform().setLocalPosition(at);
    if (withRect) {
      SceneObject& picture = tree->addChild("Picture");
      // 1000 units at scale 0.01 are 10 world units. Centred 6 below the actor, the picture
      // reaches 5 up from there, which puts its top edge at -6 + 5 = -1.
      picture.makeRect().sizeDelta = {1000, 1000};
      picture.transform().setLocalPosition({0, -6, 0});
      picture.transform().setLocalScale({0.01f, 0.01f, 1});
    }
    auto& a = tree->addComponent<ArchetypeMove>();
    a.MoveSpeed = 1;
    return *h.engine().adopt(std::move(tree)).component<ArchetypeMove>();
  }
};

TEST_F(BackgroundTest, AboveTheViewItStopsForGoodOnceItsPictureShowsAtTheTop) {
  ArchetypeMove& bg = makeBackground({0, 11, 0});
  ASSERT_NE(ArchetypeMoveProbe::bgRect(bg), nullptr);
  EXPECT_EQ(ArchetypeMoveProbe::bgRect(bg)->name(), "Picture");
  h.step(128, kDt);
  // The picture's top (actor y - 1) reaches the top edge 9.6 when the actor is at 10.6.
  const float y = bg.transform().position().y;
  EXPECT_LT(y, 10.6f);
  EXPECT_GT(y, 10.6f - 2 * kDt);
  h.step(128, kDt);
  EXPECT_EQ(bg.transform().position().y, y);
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(BackgroundTest, InViewItKeepsMovingWhateverItsPictureShows) {
  // At y 5 the picture's top is at 4, far below the top edge, so the stopping condition would
  // hold. It must not apply, because the actor itself is already in view.
  ArchetypeMove& bg = makeBackground({0, 5, 0});
  h.step(64, kDt);
  EXPECT_NEAR(bg.transform().position().y, 4.f, 1e-4f);
}

TEST_F(BackgroundTest, WithoutARectangleItWarnsOnceAndMovesOn) {
  ArchetypeMove& bg = makeBackground({0, 11, 0}, false);
  // The warning comes from creation, before any frame has run. The count is checked again after
  // the steps to show that they do not repeat it.
  EXPECT_EQ(h.warnings(), 1);
  h.step(64, kDt);
  EXPECT_NEAR(bg.transform().position().y, 10.f, 1e-4f);
  EXPECT_EQ(h.warnings(), 1);
}

TEST_F(ActorTest, AnUnknownDirectionIsReportedEveryFrameAndNothingMoves) {
  ArchetypeMove& a = makeActor("Lost", {0, 0, 0}, [](ArchetypeMove& m) {
    // A value outside the named directions can only be had by a cast; a name that is not known in
    // a content file is turned away on reading and keeps the default.
    m.MovementDir = static_cast<ArchetypeMove::Dirs>(7);
    m.MoveSpeed = 1;
  });
  h.step(3, kDt);
  EXPECT_EQ(a.transform().position(), Vector3::zero());
  EXPECT_EQ(h.errors(), 3);
  EXPECT_EQ(h.log().messages(LogLevel::Error), std::vector<std::string>(3, "Unknown movement direction."));
}

// The actor is given two reasons to act, a place beyond the side and a direction that would be
// reported. With its moving transform gone, the frame step must end before it gets to either.
TEST_F(ActorTest, AGoneMovingTransformStopsTheStep) {
  SceneObject& carrier = h.make("Carrier");
  ArchetypeMove& a = makeActor("Actor", {-7, 0, 0}, [](ArchetypeMove& m) {
    m.DontAutoDestroy = false;
    m.MovementDir = static_cast<ArchetypeMove::Dirs>(9);
  });
  ArchetypeMoveProbe::setMoving(a, &carrier);
  h.engine().destroy(&carrier);
  // The carrier is gone at the end of this frame; the actor waits it out.
  GameConfig::GamePaused = true;
  h.step(1, kDt);
  GameConfig::GamePaused = false;
  h.step(2, kDt);
  EXPECT_TRUE(exists("Actor")) << "neither removed nor reporting its direction";
  EXPECT_EQ(h.errors(), 0);
}

// A subclass that does its own creation without the actor's: it has no moving transform, so the
// actor's frame step never does anything for it.
class OwnCreation : public ArchetypeMove {
 protected:
  void onCreate() override {}
};

// The tree is built by hand because makeActor only adds the base class. A normal actor with these
// fields would be removed at x -7 on its first frame; this one keeps even its z of 3.
TEST_F(ActorTest, ASubclassSkippingTheActorsCreationGetsNoFrameStep) {
  auto tree = std::make_unique<SceneObject>("Meter");
  tree->transform().setLocalPosition({-7, 0, 3});
  auto& a = tree->addComponent<OwnCreation>();
  a.DontAutoDestroy = false;
  a.MoveSpeed = 1;
  h.engine().adopt(std::move(tree));
  h.step(8, kDt);
  EXPECT_TRUE(exists("Meter"));
  EXPECT_EQ(a.transform().position(), (Vector3{-7, 0, 3}));
}

TEST_F(ActorTest, NoMainCameraIsReportedOnceAndTheActorWaits) {
  // Switched off before the actor is made, so that both creation and the first four frames find no
  // camera. The single warning covers all of them.
  Camera::mainCamera()->object().setActive(false);
  ArchetypeMove& a = makeActor("Actor", {0, 0, 0}, [](ArchetypeMove& m) { m.MoveSpeed = 1; });
  h.step(4, kDt);
  EXPECT_EQ(a.transform().position().y, 0.f);
  EXPECT_EQ(h.warnings(), 1);
  // The search has to include inactive objects, or the camera could not be found again.
  h.engine().find("Main Camera", true)->setActive(true);
  h.step(1, kDt);
  EXPECT_LT(a.transform().position().y, 0.f) << "picks the camera up when it comes";
}

// Adds the children one by one and asks again, since the answer is worked out from the tree as it
// is at the time of the call. The first group collects what must not count; the pattern at the end
// gives the one case that does.
TEST_F(ActorTest, WaypointChildrenAreCountedByTheRule) {
  ArchetypeMove& a = makeActor("Pathy", {0, 0, 0});
  EXPECT_FALSE(a.HasWaypoints());
  SceneObject& self = a.object();
  SceneObject& deep = h.make("Holder", &self);
  h.make("Nested", &deep).setTag("Waypoint");
  SceneObject& off = h.make("Off", &self);
  off.setTag("Waypoint");
  off.setActive(false);
  SceneObject& offPattern = h.make("Off Pattern", &self);
  offPattern.setTag("WaypointsPattern");
  h.make("Any", &offPattern);
  offPattern.setActive(false);
  EXPECT_FALSE(a.HasWaypoints()) << "nested, inactive and inside an inactive pattern";

  SceneObject& pattern = h.make("Pattern", &self);
  pattern.setTag("WaypointsPattern");
  EXPECT_FALSE(a.HasWaypoints()) << "an empty pattern";
  // This child is both untagged and inactive. It counts all the same, because only the pattern
  // above it needs to be active.
  h.make("Child without a tag", &pattern).setActive(false);
  EXPECT_TRUE(a.HasWaypoints()) << "every child of an active pattern counts";
}

TEST_F(ActorTest, DestroyObjectWithoutAPathRemovesTheActorAtTheEndOfTheFrame) {
  ArchetypeMove& level = makeActor("Level", {0, 0, 0});
  ArchetypeMove& a = makeActor("Actor", {0, 0, 0}, &level.object());
  // The call only marks the actor: it can still be found until the frame ends. The level it hangs
  // from must be left alone.
  a.DestroyObject();
  EXPECT_TRUE(exists("Actor"));
  h.step(1, kDt);
  EXPECT_FALSE(exists("Actor"));
  EXPECT_TRUE(exists("Level"));
}

// Reads an actor from JSON and compares every field with the value written, enumerations by their
// names. Building the template must not run creation, which happens only on adoption.
TEST(ActorContent, FieldsAndDirectionsAreReadByName) {
  test::Harness h;
  GameConfig::RestoreStartValuesForTesting();
  auto file = Content::parse("templates/Actors/Test.json", R"({
    "name": "Fly",
    "tag": "Fly",
    "components": [{"type": "ArchetypeMove", "MoveSpeed": 2.5, "MovementDir": "Up", "AnimationType": "Once",
                    "SpellGiven": "BigShoot", "MoveOnceInCamera": true, "MoveDelay": 1.5, "pointsWorth": 7,
                    "DontAutoDestroy": false, "HitPoints": 3, "AnimationDuration": 4}]})");
  auto tree = file->buildTemplate();
  ASSERT_NE(tree, nullptr);
  // The message calls front() on a list that is empty when all is well. That does no harm, because
  // the streamed part is evaluated only if the check fails.
  EXPECT_EQ(h.warnings(), 0) << h.log().messages(LogLevel::Warning).front();
  auto* a = tree->component<ArchetypeMove>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->MoveSpeed, 2.5f);
  EXPECT_EQ(a->MovementDir, ArchetypeMove::Dirs::Up);
  EXPECT_EQ(a->AnimationType, ArchetypeMove::AnimType::Once);
  EXPECT_EQ(a->SpellGiven, Spells::BigShoot);
  EXPECT_TRUE(a->MoveOnceInCamera);
  EXPECT_EQ(a->MoveDelay, 1.5f);
  EXPECT_EQ(a->pointsWorth, 7);
  EXPECT_FALSE(a->DontAutoDestroy);
  EXPECT_EQ(a->HitPoints, 3);
  EXPECT_EQ(a->AnimationDuration, 4.f) << "replaced only when the actor is created";
  h.engine().adopt(std::move(tree));
  // 10 / 4 = 2.5: adoption ran creation, which replaced the value read from the file.
  EXPECT_EQ(a->AnimationDuration, 2.5f);
}

TEST(ActorContent, AnUnknownDirectionInAFileIsABadValueThatKeepsTheDefault) {
  test::Harness h;
  auto file = Content::parse("templates/Actors/Bad.json", R"({
    "components": [{"type": "ArchetypeMove", "MovementDir": "Sideways", "MoveSpeed": 1}]})");
  auto tree = file->buildTemplate();
  ASSERT_NE(tree, nullptr);
  // An ASSERT and not an EXPECT, because the next line takes the first message and needs the list
  // to have one.
  ASSERT_EQ(h.warnings(), 1);
  const std::string message = h.log().messages(LogLevel::Warning).front();
  EXPECT_NE(message.find("templates/Actors/Bad.json"), std::string::npos) << message;
  EXPECT_NE(message.find("MovementDir"), std::string::npos) << message;
  // The rejected value must not spoil the rest: the component is still built, with its direction
  // at the default.
  EXPECT_EQ(tree->component<ArchetypeMove>()->MovementDir, ArchetypeMove::Dirs::Down);
}

TEST(ActorContent, TheActorTemplatesLoadCleanly) {
  test::Harness h;
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  // Instantiating goes one step beyond loading: it also runs the creation of the template's
  // components, whose warnings would show up in the log checked below.
  for (const char* path : {"Actors/Villager", "Actors/Fly"}) {
    ObjectTemplate t = Engine::current().resources().loadTemplate(path);
    ASSERT_TRUE(t) << path;
    SceneObject* o = h.engine().instantiate(t, {0, 0, 0}, Quaternion::identity());
    ASSERT_NE(o, nullptr) << path;
    EXPECT_NE(o->component<ArchetypeMove>(), nullptr) << path;
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

// The game's own names: the level rig and the templates write them, and a background actor is still
// known by the number its behaviour looks for.
TEST(PhysicsLayers, TheGameNamesItsLayersInTheOrderItsActorsRelyOn) {
  test::Harness h;
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  // The position in this list is the layer's number, so "background" must stay at index 8.
  // Inserting a name before it would shift it away from kBackgroundLayer.
  const std::vector<std::string> expected{"default", "hero",        "bubbles", "enemies",    "villagers",
                                          "juice",   "projectiles", "boss",    "background", "view"};
  // Checks both directions for each layer, name to number and number to name. The problem text is
  // shown only on a failure.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string problem;
    EXPECT_EQ(Content::layerNumber(Engine::current().resources(), expected[i], problem), std::optional<int>(int(i)))
        << problem;
    EXPECT_EQ(Content::layerName(Engine::current().resources(), int(i)), expected[i]);
  }
  EXPECT_EQ(Content::layerName(Engine::current().resources(), ArchetypeMove::kBackgroundLayer), "background");
  // One past the last layer gives an empty name and, as the count at the end shows, no warning.
  EXPECT_EQ(Content::layerName(Engine::current().resources(), int(expected.size())), "");
  Engine::current().resources().setRoots({});
  EXPECT_EQ(h.warnings(), 0);
}

}  // namespace
}  // namespace bw
