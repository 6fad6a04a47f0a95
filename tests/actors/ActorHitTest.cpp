/*
 * Checks what happens when bubbles or the hero touch an actor, and what juice an actor drops. The
 * tests build a small scene through the HitField fixture, put objects on top of each other, step
 * the engine and then read which objects remain, the scores, the sounds and the warnings. Two
 * table-driven suites cover the combinations of hit points, strength and game state; the single
 * tests cover ties within one step, actors on paths, missing heroes and missing levels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "core/GameConfig.h"
#include "core/SpellEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/io/Device.h"
#include "spells/ArchetypeSpellJuice.h"
#include "support/HitField.h"

namespace bw {
namespace {

// An actor that lets the test drop its juice.
struct Dropper : ArchetypeMove {
  using ArchetypeMove::SpawnSpellComponent;
  // Exposes the spell the last drop settled on, which can differ from SpellGiven when the choice
  // is random.
  Spells dropped() const { return _powerUpGiven; }
};

class ActorHitTest : public test::HitField {
 protected:
  // Builds a motionless trigger sphere of radius 0.5 carrying the actor. The setup callback runs
  // before the engine adopts the tree, so the actor enters the scene with its test values already
  // in place. The engine owns the tree afterwards; the returned reference is valid only while the
  // actor lives.
  template <class T = ArchetypeMove, class Setup>
  T& actor(const std::string& name, Vector3 at, Setup&& setup, SceneObject* parent = nullptr) {
    auto tree = std::make_unique<SceneObject>(name);
    tree->transform().setLocalPosition(at);
    tree->addComponent<SphereCollider>(0.5f).setTrigger(true);
    auto& a = tree->addComponent<T>();
    a.MoveSpeed = 0;
    a.AnimateOnlyInCamera = false;
    setup(a);
    h.engine().adopt(std::move(tree), parent);
    return a;
  }
};

// One row of the bubble table. standsAfter sets how many bubbles are fired, and spent needs an
// entry for each of them.
struct BubbleCase {
  const char* name;
  int hitPoints;
  int strength;
  bool playerCanKill;
  const char* tag;
  // After each bubble (one a step): the actor still there, the bubble spent.
  std::vector<bool> standsAfter;
  std::vector<bool> spent;
  std::vector<int> scores;
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const BubbleCase& c, std::ostream* os) { *os << c.name; }

class BubbleHits : public ActorHitTest, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(BubbleHits, EachBubbleCountsItsStrengthAndTheLastOneScores) {
  const BubbleCase& c = GetParam();
  ArchetypePlayer& hero = makeHero();
  hero.Strength = c.strength;
  ArchetypeMove& target = actor("Target", {0, 3, 0}, [&](ArchetypeMove& a) {
    a.HitPoints = c.hitPoints;
    a.PlayerCanKill = c.playerCanKill;
    a.pointsWorth = 40;
  });
  target.object().setTag(c.tag);
  int pops = 0;
  for (std::size_t i = 0; i < c.standsAfter.size(); ++i) {
    const std::string name = "Bubble " + std::to_string(i);
    bubble({0, 3, 0}, name);
    // The bubble starts on the target's own position, so a single step is enough for the touch.
    h.step(1, kDt);
    EXPECT_EQ(exists("Target"), c.standsAfter[i]) << name;
    EXPECT_EQ(!exists(name), bool(c.spent[i])) << name;
    if (c.spent[i]) ++pops;
    // A bubble that passed through is removed, so that the next round tests only its own bubble.
    if (exists(name)) h.engine().destroy(h.engine().find(name));
    h.step(1, kDt);
  }
  EXPECT_EQ(scores, c.scores);
  // Either clip may play for a given pop, so only their sum is compared.
  EXPECT_EQ(count(hero.BubblePopSounds[0]) + count(hero.BubblePopSounds[1]), pops);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

// In the first case strength 2 takes 3 hit points to 1, so the actor stands, and the second bubble
// takes it below zero for a single score of 40. An actor with no hit points falls to the first
// bubble. Where the actor cannot be killed or carries the Boss tag, the bubble is not spent and
// nothing is scored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubbleHits,
    ::testing::Values(BubbleCase{"ThreePointsStrengthTwo", 3, 2, true, "Fly", {true, false}, {true, true}, {40}},
                      BubbleCase{"NoHitPoints", 0, 1, true, "Fly", {false}, {true}, {40}},
                      BubbleCase{"OneAtATime", 2, 1, true, "Fly", {true, false}, {true, true}, {40}},
                      BubbleCase{
                          "BubblesPassWhenItCannotBeKilled", 1, 1, false, "Fly", {true, true}, {false, false}, {}},
                      BubbleCase{"TheBossHandlesItsOwn", 1, 1, true, "Boss", {true}, {false}, {}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(ActorHitTest, TwoBubblesInOneStepOnTheLastHitPointScoreOnceAndTheSecondFliesOn) {
  makeHero().Strength = 1;
  actor("Target", {0, 3, 0}, [](ArchetypeMove& a) {
    a.HitPoints = 1;
    a.PlayerCanKill = true;
    a.pointsWorth = 25;
  });
  // Both bubbles lie 0.1 from the target's centre, well inside its radius, so they touch it in the
  // same step.
  bubble({0, 3.1f, 0}, "First");
  bubble({0, 2.9f, 0}, "Second");
  h.step(1, kDt);
  EXPECT_EQ(scores, std::vector<int>{25});
  EXPECT_FALSE(exists("Target"));
  // Which of the two is spent is left open; only the total is fixed.
  EXPECT_EQ(int(exists("First")) + int(exists("Second")), 1) << "one bubble spent, one flies on";
}

// The actors sit at x = -0.4 and 0.4 with radius 0.5, so both spheres cover the bubble at x = 0.
// One hit must not count twice, and either actor may be the one that falls.
TEST_F(ActorHitTest, OneBubbleTouchingTwoActorsAtOnceIsSpentOnOne) {
  makeHero().Strength = 1;
  for (const char* name : {"Left", "Right"})
    actor(name, {name[0] == 'L' ? -0.4f : 0.4f, 3, 0}, [](ArchetypeMove& a) {
      a.HitPoints = 1;
      a.PlayerCanKill = true;
    });
  bubble({0, 3, 0});
  h.step(1, kDt);
  EXPECT_EQ(scores.size(), 1u);
  EXPECT_EQ(int(exists("Left")) + int(exists("Right")), 1);
}

TEST_F(ActorHitTest, AnActorOnAPathPoppedByABubbleTakesItsPathWithIt) {
  makeHero().Strength = 1;
  // Built by hand because the waypoints must be children before adoption, and because the helper
  // would set the speed to 0.
  auto tree = std::make_unique<SceneObject>("Walker");
  tree->transform().setLocalPosition({0, 3, 0});
  tree->addComponent<SphereCollider>(0.5f).setTrigger(true);
  auto& a = tree->addComponent<ArchetypeMove>();
  a.PlayerCanKill = true;
  a.HitPoints = 1;
  for (const char* w : {"W0", "W1"}) tree->addChild(w).setTag("Waypoint");
  tree->findChild("W1")->transform().setLocalPosition({2, 0, 0});
  h.engine().adopt(std::move(tree), level);
  h.step(1, kDt);
  // The first step has put the walker under a path parent; without this check the later absence of
  // that parent would prove nothing.
  ASSERT_TRUE(exists("Parent-Walker"));
  // Aimed at the walker's current position, since it may have moved during the step.
  bubble(h.engine().find("Walker")->transform().position());
  h.step(2, kDt);
  EXPECT_FALSE(exists("Walker"));
  EXPECT_FALSE(exists("Parent-Walker"));
  EXPECT_FALSE(exists("Waypoints"));
  EXPECT_EQ(scores.size(), 1u);
}

TEST_F(ActorHitTest, PopSoundsTakeTurnsAndAHeroWithFewerThanTwoStillGetsOne) {
  for (int clips : {0, 1, 2}) {
    sounds.clear();
    ArchetypePlayer& hero = makeHero();
    hero.Strength = 1;
    std::vector<std::shared_ptr<AudioClip>> pops{clip("pop-1"), clip("pop-2")};
    // Trims the two clips to the count under test, leaving the list empty, with pop-1 alone, or
    // with both.
    pops.resize(std::size_t(clips));
    hero.BubblePopSounds = pops;
    actor("Tough", {0, 3, 0}, [](ArchetypeMove& a) {
      // Enough to outlast the 20 bubbles of strength 1, so the same actor serves the whole round.
      a.HitPoints = 1000;
      a.PlayerCanKill = true;
    });
    for (int i = 0; i < 20; ++i) {
      bubble({0, 3, 0});
      h.step(1, kDt);
    }
    // One sound per bubble whether there are one or two clips, and silence with none.
    EXPECT_EQ(int(sounds.size()), clips == 0 ? 0 : 20) << clips << " clips";
    for (const auto& p : pops) EXPECT_GT(count(p), 0) << clips << " clips: every clip is heard";
    // The next round makes its own hero and actor, so this pair has to go first.
    h.engine().destroy(&hero.object());
    h.engine().destroy(h.engine().find("Tough"));
    h.step(1, kDt);
  }
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

// With a hero, zero hit points would mean the first bubble kills, as the NoHitPoints case shows.
// Here the actor and the bubble must both survive two steps together.
TEST_F(ActorHitTest, WithoutAHeroBubblesAndContactsAreIgnored) {
  actor("Target", {0, 3, 0}, [](ArchetypeMove& a) {
    a.HitPoints = 0;
    a.PlayerCanKill = true;
    a.KillsPlayer = true;
  });
  bubble({0, 3, 0});
  h.step(2, kDt);
  EXPECT_TRUE(exists("Target"));
  EXPECT_TRUE(exists("Bubble"));
  EXPECT_TRUE(scores.empty());
}

// One row of the contact table: the state before the touch, then the effects expected from it.
struct ContactCase {
  const char* name;
  bool killsPlayer;
  bool poweredUp, won, gameOver, hitRunning;
  // What follows the touch.
  bool bump;
  // True when this touch starts the hit sequence; one that was already running is given by
  // hitRunning instead.
  bool hit;
  bool killed;
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class HeroContact : public ActorHitTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(HeroContact, TheHeroIsBumpedHurtOrKilledByWhatItTouches) {
  const ContactCase& c = GetParam();
  // Starts six units below the thorns, so the settling step passes without contact.
  ArchetypePlayer& hero = makeHero({0, -6, 0});
  if (c.poweredUp) hero.OnSpellEvent(SpellEvent(Spells::SpeedShoot, true));
  hero.WonGame = c.won;
  // A static value shared between cases, so it is assigned even when false.
  GameConfig::GameOver = c.gameOver;
  hero.LifeLossRunning = c.hitRunning;
  actor("Thorns", {0, 0, 0}, [&](ArchetypeMove& a) { a.KillsPlayer = c.killsPlayer; });
  h.step(1, kDt);
  sounds.clear();
  // The counter is not reset between cases, so the test compares the difference across the touch.
  const int vibrations = Device::vibrateCount();

  // Half a unit from the centre of the thorns in depth, close enough to overlap.
  hero.transform().setPosition({0, 0, -0.5f});
  h.step(1, kDt);
  EXPECT_EQ(Device::vibrateCount() - vibrations, c.bump ? 1 : 0);
  EXPECT_EQ(count(hero.ObstacleSound), c.bump ? 1 : 0);
  EXPECT_EQ(hero.Killed, c.killed);
  EXPECT_EQ(hero.LifeLossRunning, c.hit || c.hitRunning) << "the hit sequence runs";
  EXPECT_TRUE(exists("Thorns")) << "the actor stays";
  if (c.killed) {
    // The game is not expected to be over at the moment of death, only after the run that follows
    // it.
    h.run(2.0, kDt);
    EXPECT_TRUE(GameConfig::GameOver);
  }
}

// A killer's touch starts the hit sequence in both states, but with a power-up it bumps the hero
// instead of killing. After a win or the end of the game the same touch is only a bump, and during
// a running hit it has no effect at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroContact,
    ::testing::Values(ContactCase{"HarmlessBumps", false, false, false, false, false, true, false, false},
                      ContactCase{"KillerKills", true, false, false, false, false, false, true, true},
                      ContactCase{"PowerUpTakesTheHit", true, true, false, false, false, true, true, false},
                      ContactCase{"AfterAWinOnlyABump", true, false, true, false, false, true, false, false},
                      ContactCase{"AfterTheEndOnlyABump", true, false, false, true, false, true, false, false},
                      ContactCase{"DuringAHitNothing", true, false, false, false, true, false, false, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(ActorHitTest, DroppedJuiceIsTheGivenSpellOrARandomSpeedOrScatterUnderTheLevel) {
  makeHero();
  auto& big = actor<Dropper>("Big", {1, 2, 0}, [](Dropper& d) { d.SpellGiven = Spells::BigShoot; });
  big.SpawnSpellComponent();
  SceneObject* juice = h.engine().find("SpellObject");
  ASSERT_NE(juice, nullptr);
  EXPECT_EQ(juice->parent(), level);
  EXPECT_EQ(juice->transform().position().x, 1.f);
  EXPECT_EQ(juice->transform().position().y, 2.f);
  EXPECT_EQ(juice->component<ArchetypeSpellJuice>()->Type(), Spells::BigShoot);
  EXPECT_EQ(big.dropped(), Spells::BigShoot);

  int speed = 0, scatter = 0;
  // Two ways lead to a random spell: no spell given, or one given with SpellRandom set. The second
  // uses BigShoot, which must then never be the one dropped.
  for (Spells given : {Spells::None, Spells::BigShoot}) {
    auto& d = actor<Dropper>("Random", {0, 0, 0}, [&](Dropper& a) {
      a.SpellGiven = given;
      a.SpellRandom = given != Spells::None;
    });
    for (int i = 0; i < 30; ++i) {
      d.SpawnSpellComponent();
      EXPECT_TRUE(d.dropped() == Spells::SpeedShoot || d.dropped() == Spells::ScatterShoot);
      (d.dropped() == Spells::SpeedShoot ? speed : scatter) += 1;
    }
  }
  // The two rounds make 60 drops in all, so more than 10 of each kind shows a real mix without
  // demanding an even split.
  EXPECT_GT(speed, 10);
  EXPECT_GT(scatter, 10);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

TEST_F(ActorHitTest, JuiceDroppedWithoutALevelStaysWhereItFellWithOneWarning) {
  // Clearing the tag leaves the level object in the scene but no longer marked as the level.
  level->setTag("");
  makeHero();
  auto& d = actor<Dropper>("Dropper", {1, 2, 0}, [](Dropper&) {});
  d.SpawnSpellComponent();
  d.SpawnSpellComponent();
  SceneObject* juice = h.engine().find("SpellObject");
  ASSERT_NE(juice, nullptr);
  EXPECT_EQ(juice->parent(), nullptr);
  // Two drops were made, so the warning must not repeat with each one.
  EXPECT_EQ(h.warnings(), 1);
}

}  // namespace
}  // namespace bw
