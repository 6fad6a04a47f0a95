/*
 * Drives PowerUpUnderlay through Setup, Add and Subtract and checks which rings are shown, how
 * large they are and how they turn. Setup picks the ring set of a spell's colour, Add grows the
 * next ring and Subtract shrinks the last one. One ring index, -1 when nothing is shown, is shared
 * by the colours and survives a new Setup, so several tests follow it across sets. Growing,
 * shrinking and spinning are tweens, so the tests step the engine before they look at sizes and
 * angles.
 */
#include "spells/PowerUpUnderlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/render/SpriteRenderer.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A power of two is exact in binary, so 64 steps add up to one second without rounding error and a
// tween's end falls on the expected frame.
constexpr float kDt = 1.f / 64;

// Brings an angle into (-180, 180] so that differences survive the jump at a full turn: from 330
// to 42 degrees is -288, which becomes 72. fmod leaves a value between -360 and 360, so one
// correction is enough.
float wrapDegrees(float a) {
  a = std::fmod(a, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

// Rings as the template lays them out: three colour sets of three rings, each set's parent hidden
// until a spell of its colour comes.
class UnderlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto root = std::make_unique<SceneObject>("PowerUpUnderlay");
    auto& u = root->addComponent<PowerUpUnderlay>();
    for (const char* colour : {"Blue", "Red", "Yellow"}) {
      SceneObject& parent = root->addChild(colour);
      parent.setActive(false);
      for (int i = 0; i < 3; ++i) {
        // The names come out as "Blue 0" to "Blue 2"; ring() builds its paths from the same
        // pattern.
        SceneObject& ring = parent.addChild(std::string(colour) + " " + std::to_string(i));
        ring.addComponent<SpriteRenderer>();
      }
    }
    u.BlueSpellParent = root->findChild("Blue");
    u.RedSpellParent = root->findChild("Red");
    u.YellowSpellParent = root->findChild("Yellow");
    // Moving the unique_ptr into the engine does not move the object it points to, so this pointer
    // stays good after adopt.
    underlay = &u;
    h.engine().adopt(std::move(root));
  }

  // Looks up a path such as "Blue/Blue 0". The result is dereferenced unchecked, so colour and
  // index must name a ring made in SetUp.
  SceneObject& ring(const char* colour, int i) {
    return *underlay->object().findChild(std::string(colour) + "/" + colour + " " + std::to_string(i));
  }
  SceneObject& set(const char* colour) { return *underlay->object().findChild(colour); }

  test::Harness h;
  PowerUpUnderlay* underlay = nullptr;
};

TEST_F(UnderlayTest, SetupShowsTheSetOfTheSpellWithItsRingsHidden) {
  const struct {
    Spells spell;
    const char* colour;
  } kCases[] = {
      {Spells::BigShoot, "Blue"},
      {Spells::None, "Blue"},
      {Spells::SpeedShoot, "Red"},
      {Spells::ScatterShoot, "Yellow"},
  };
  // The cases share one underlay, so each Setup runs on top of the sets shown by the cases before
  // it. None takes the blue set, like BigShoot.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.colour);
    underlay->Setup(c.spell);
    EXPECT_TRUE(set(c.colour).isActive());
    ASSERT_EQ(underlay->underlayRings().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      // The list must follow the order of the children, since the ring index counts through it.
      EXPECT_EQ(underlay->underlayRings()[std::size_t(i)].get(), ring(c.colour, i).component<SpriteRenderer>());
      EXPECT_FALSE(ring(c.colour, i).isActive());
    }
    EXPECT_EQ(underlay->ringIndex(), -1);
  }
  // Sets shown before stay up.
  EXPECT_TRUE(set("Blue").isActive());
  EXPECT_TRUE(set("Red").isActive());
}

TEST_F(UnderlayTest, AddGrowsTheNextRingElasticallyAndSpinsNeighboursOppositeWays) {
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  SceneObject& first = ring("Blue", 0);
  EXPECT_TRUE(first.isActiveInTree());
  EXPECT_EQ(first.transform().localScale(), Vector3::zero());
  float largest = 0;
  // 128 steps are two seconds, long enough for the grow to finish. The largest size is kept on the
  // way because the overshoot is gone by the end, when the scale is exactly 1.42.
  for (int i = 0; i < 128; ++i) {
    h.step(1, kDt);
    largest = std::max(largest, first.transform().localScale().x);
  }
  EXPECT_GT(largest, 1.42f) << "the grow overshoots";
  EXPECT_EQ(first.transform().localScale(), Vector3::one() * 1.42f);

  underlay->Add();
  underlay->Add();
  EXPECT_EQ(underlay->ringIndex(), 2);
  // The first ring has been turning for two seconds already, so the turn is measured from here and
  // not from zero.
  const float z0 = first.transform().localRotationDegrees().z;
  const float z1 = ring("Blue", 1).transform().localRotationDegrees().z;
  const float z2 = ring("Blue", 2).transform().localRotationDegrees().z;
  h.run(5, kDt);
  // Two turns in 50 s: 72 degrees in 5 s, one way for even rings, the other for odd.
  EXPECT_NEAR(wrapDegrees(first.transform().localRotationDegrees().z - z0), 72, 0.5);
  EXPECT_NEAR(wrapDegrees(ring("Blue", 1).transform().localRotationDegrees().z - z1), -72, 0.5);
  EXPECT_NEAR(wrapDegrees(ring("Blue", 2).transform().localRotationDegrees().z - z2), 72, 0.5);
}

TEST_F(UnderlayTest, TheSpinGoesOnPastItsFiftySeconds) {
  underlay->Setup(Spells::SpeedShoot);
  underlay->Add();
  SceneObject& r = ring("Red", 0);
  // Runs past the 50 seconds of one spin tween; the spin must have started again by itself. The
  // next 2.5 seconds at 14.4 degrees a second make 36 degrees.
  h.run(60, kDt);
  EXPECT_TRUE(Tween::isTweening(r));
  const float before = r.transform().localRotationDegrees().z;
  h.run(2.5, kDt);
  EXPECT_NEAR(wrapDegrees(r.transform().localRotationDegrees().z - before), 36, 0.5);
}

TEST_F(UnderlayTest, TheGrowIsNamedAfterTheRingIndex) {
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  underlay->Add();
  h.step(4, kDt);
  SceneObject& second = ring("Blue", 1);
  // The second ring has index 1, so its grow is called "scale1" and "scale0" must match nothing on
  // it.
  Tween::stopTweens(second, "scale0");
  h.step(4, kDt);
  const Vector3 grown = second.transform().localScale();
  EXPECT_GT(grown.x, 0) << "stopping another ring's name leaves this one growing";
  Tween::stopTweens(second, "scale1");
  const float angle = second.transform().localRotationDegrees().z;
  // Four more frames tell the two tweens apart: the scale must stand still at its half-grown value
  // while the angle moves on.
  h.step(4, kDt);
  EXPECT_EQ(second.transform().localScale(), grown);
  EXPECT_NE(second.transform().localRotationDegrees().z, angle) << "the spin is not named and goes on";
}

TEST_F(UnderlayTest, SubtractShrinksTheLastRingAwayAndStopsItsSpin) {
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  underlay->Add();
  h.run(3, kDt);
  underlay->Subtract();
  // The index drops at once, from 1 to 0, while the ring itself takes a second to shrink.
  EXPECT_EQ(underlay->ringIndex(), 0);
  SceneObject& second = ring("Blue", 1);
  h.run(1, kDt);
  EXPECT_EQ(second.transform().localScale(), Vector3::zero());
  EXPECT_TRUE(second.isActive()) << "the ring stays, at size zero";
  const float angle = second.transform().localRotationDegrees().z;
  h.run(1, kDt);
  EXPECT_EQ(second.transform().localRotationDegrees().z, angle);
  EXPECT_FALSE(Tween::isTweening(second));
  // The first ring is untouched.
  EXPECT_EQ(ring("Blue", 0).transform().localScale(), Vector3::one() * 1.42f);
}

TEST_F(UnderlayTest, MoreLevelsThanRingsLeaveTheRingsBehindTheCount) {
  underlay->Setup(Spells::BigShoot);
  for (int i = 0; i < 5; ++i) underlay->Add();
  // The index stops at the last ring, 2, and the two extra Adds are not remembered: three
  // Subtracts, not five, bring it to -1.
  EXPECT_EQ(underlay->ringIndex(), 2);
  underlay->Subtract();
  underlay->Subtract();
  underlay->Subtract();
  EXPECT_EQ(underlay->ringIndex(), -1);
  h.run(1.5, kDt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ring("Blue", i).transform().localScale(), Vector3::zero()) << i;
  // Nothing is shown: a further Subtract does nothing.
  underlay->Subtract();
  EXPECT_EQ(underlay->ringIndex(), -1);
  // A shrink or any other tween started by the extra Subtract would still be running here, as no
  // frame has passed since.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Tween::isTweening(ring("Blue", i))) << i;
}

TEST_F(UnderlayTest, ANewColourCarriesOnFromTheRingsAlreadyShown) {
  underlay->Setup(Spells::ScatterShoot);
  underlay->Add();
  underlay->Add();
  // Two yellow rings leave the index at 1 and Setup does not reset it. The next Add therefore
  // takes index 2 of the red set and passes over red rings 0 and 1, which stay hidden.
  underlay->Setup(Spells::SpeedShoot);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ring("Red", i).isActive()) << i;
  underlay->Add();
  EXPECT_EQ(underlay->ringIndex(), 2);
  EXPECT_FALSE(ring("Red", 0).isActive());
  EXPECT_FALSE(ring("Red", 1).isActive());
  EXPECT_TRUE(ring("Red", 2).isActive());
  h.run(2.5, kDt);
  EXPECT_TRUE(ring("Yellow", 0).isActiveInTree());
  EXPECT_TRUE(ring("Yellow", 1).isActiveInTree());
  EXPECT_EQ(ring("Yellow", 1).transform().localScale(), Vector3::one() * 1.42f);
  // The last ring shown is the red one, and that is the one a hit takes.
  underlay->Subtract();
  h.run(1.5, kDt);
  EXPECT_EQ(ring("Red", 2).transform().localScale(), Vector3::zero());
  EXPECT_EQ(ring("Yellow", 1).transform().localScale(), Vector3::one() * 1.42f);
}

TEST_F(UnderlayTest, SubtractWithNoRingShownDoesNothing) {
  // First without any set chosen, then with a set whose rings are all hidden; in both the index is
  // -1.
  underlay->Subtract();
  EXPECT_EQ(underlay->ringIndex(), -1);
  underlay->Setup(Spells::BigShoot);
  underlay->Subtract();
  EXPECT_EQ(underlay->ringIndex(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Tween::isTweening(ring("Blue", i)));
}

TEST_F(UnderlayTest, AMissingParentIsReportedAndChangesNothing) {
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  underlay->RedSpellParent = nullptr;
  // With no red parent, Setup warns once and keeps the blue rings and the index, so the underlay
  // can go on with the set it had.
  underlay->Setup(Spells::SpeedShoot);
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_EQ(underlay->underlayRings()[0].get(), ring("Blue", 0).component<SpriteRenderer>());
  EXPECT_EQ(underlay->ringIndex(), 0);
}

TEST_F(UnderlayTest, TheShrinkHoldsOnAndThenDropsAway) {
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  h.run(3, kDt);
  underlay->Subtract();
  SceneObject& r = ring("Blue", 0);
  // Easing in elastically, the ring barely changes for the first half second and then goes.
  h.run(0.5, kDt);
  // Halfway through its one second the shrink is still within 0.1 of full size; a linear one would
  // be at 0.71.
  EXPECT_NEAR(r.transform().localScale().x, 1.42f, 0.1f);
  h.run(0.5, kDt);
  EXPECT_EQ(r.transform().localScale(), Vector3::zero());
}

TEST_F(UnderlayTest, AHitDuringTheGrowStopsItForGood) {
  underlay->Setup(Spells::ScatterShoot);
  underlay->Add();
  // Stops 16 frames into the grow, while the ring has some size but its grow tween is still
  // running.
  h.run(0.25, kDt);
  SceneObject& r = ring("Yellow", 0);
  ASSERT_GT(r.transform().localScale().x, 0);
  underlay->Subtract();
  h.run(1, kDt);
  EXPECT_EQ(r.transform().localScale(), Vector3::zero());
  // Two more seconds outlast what was left of the grow, so a grow that had merely been overlaid by
  // the shrink would show here.
  h.run(2, kDt);
  EXPECT_EQ(r.transform().localScale(), Vector3::zero()) << "the grow does not come back";
  EXPECT_FALSE(Tween::isTweening(r));
}

TEST_F(UnderlayTest, TheHeroLevelsShowAsRings) {
  // Two big-shot levels, a hit, a speed level, two more hits: what the hero asks for, in order.
  underlay->Setup(Spells::BigShoot);
  underlay->Add();
  underlay->Add();
  h.run(2.5, kDt);
  underlay->Subtract();
  // The hit took the index from 1 to 0 and the new colour keeps it, so the speed level lands on
  // red ring 1.
  underlay->Setup(Spells::SpeedShoot);
  underlay->Add();
  h.run(2.5, kDt);
  // A shown ring at full size or shrunk away; a hidden one (shown: false) was never added.
  const struct {
    const char* colour;
    int index;
    bool shown;
    float scale;
  } kAfter[] = {{"Blue", 0, true, 1.42f}, {"Blue", 1, true, 0},    {"Blue", 2, false, 0},
                {"Red", 0, false, 0},     {"Red", 1, true, 1.42f}, {"Red", 2, false, 0}};
  for (const auto& c : kAfter) {
    SCOPED_TRACE(std::string(c.colour) + " " + std::to_string(c.index));
    SceneObject& r = ring(c.colour, c.index);
    EXPECT_EQ(r.isActiveInTree(), c.shown);
    // The scale of a ring that was never added is not checked; the zeros in those rows are
    // fillers.
    if (c.shown) {
      EXPECT_EQ(r.transform().localScale(), Vector3::one() * c.scale);
    }
  }
  EXPECT_EQ(underlay->ringIndex(), 1);
  // These two hits take the index from 1 to 0 and then to -1.
  underlay->Subtract();
  underlay->Subtract();
  h.run(1.5, kDt);
  EXPECT_EQ(underlay->ringIndex(), -1);
  EXPECT_EQ(ring("Red", 1).transform().localScale(), Vector3::zero());
  // The second hit takes index 0 of the set in use, the red one, which was never shown; the blue
  // ring stays. The rings follow the shared count, not the colours.
  EXPECT_EQ(ring("Blue", 0).transform().localScale(), Vector3::one() * 1.42f);
  EXPECT_FALSE(ring("Red", 0).isActive());
}

TEST_F(UnderlayTest, ContentCallsTheOperationsByName) {
  const ComponentType* type = ComponentTypes::find("PowerUpUnderlay");
  ASSERT_NE(type, nullptr);
  // The spell may be given by its name or, further down, by its number.
  EXPECT_TRUE(type->call(*underlay, "Setup", std::string("SpeedShoot")));
  EXPECT_TRUE(set("Red").isActive());
  EXPECT_TRUE(type->call(*underlay, "Add", {}));
  EXPECT_TRUE(ring("Red", 0).isActive());
  EXPECT_TRUE(type->call(*underlay, "Setup", 2));  // ScatterShoot by number
  EXPECT_TRUE(set("Yellow").isActive());
  // The single Add left the index at 0 and the change to yellow kept it, so one Subtract reaches
  // -1.
  EXPECT_TRUE(type->call(*underlay, "Subtract", {}));
  EXPECT_EQ(underlay->ringIndex(), -1);
  // A name that is no spell makes the call report failure.
  EXPECT_FALSE(type->call(*underlay, "Setup", std::string("Fireball")));
}

TEST(UnderlayBefore, AddBeforeAnySetupDoesNothing) {
  test::Harness h;
  SceneObject& o = h.make("Rings");
  auto& u = o.addComponent<PowerUpUnderlay>();
  // No Setup has run, so there is no ring list to take from; both calls must cope with that and
  // leave the index at -1.
  u.Add();
  u.Subtract();
  EXPECT_EQ(u.ringIndex(), -1);
}

// The game's own ring template: three colours of three rings, wired, with their pictures.
TEST(UnderlayTemplate, TheGamesRingsLoadWired) {
  test::Harness h;
  // The roots must be set before the template is loaded, as it is looked up in them by name.
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  ObjectTemplate t = Engine::current().resources().loadTemplate("PowerUpUnderlay");
  ASSERT_TRUE(t);
  SceneObject* o = h.engine().instantiate(t);
  ASSERT_NE(o, nullptr);
  auto* u = o->component<PowerUpUnderlay>();
  ASSERT_NE(u, nullptr);
  for (Spells s : {Spells::BigShoot, Spells::SpeedShoot, Spells::ScatterShoot}) {
    u->Setup(s);
    ASSERT_EQ(u->underlayRings().size(), 3u);
    for (const auto& r : u->underlayRings()) {
      ASSERT_NE(r.get(), nullptr);
      EXPECT_NE(r->sprite, nullptr);
    }
  }
  // Comparing the whole list, and not a count, prints the text of any warnings when this fails.
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
