/*
 * Checks how bubbles wake a hypnotized villager step by step, and what the freed villager then
 * does to score, counters, juice and sparkles. The fixture builds each villager as a detached
 * object tree, hands it to the engine and advances frames by hand. Results are read from the
 * villager itself, from the lists of sounds and scores the base fixture records, and from the
 * static GameConfig counters. Tests that shoot make the hero first, because the bubbles' strength
 * is set on the hero. The last tests go through scene data, the villager template and a whole demo
 * scene instead of the hand-built tree.
 */
#include "actors/VillagerObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actors/Particles.h"
#include "core/GameConfig.h"
#include "platform/io/Device.h"
#include "platform/loop/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "spells/ArchetypeSpellJuice.h"
#include "support/HitField.h"

namespace bw {
namespace {

class VillagerTest : public test::HitField {
 protected:
  // A villager as its template makes it, with its own hit points and a particle effect.
  VillagerObject& villager(const std::string& name, Vector3 at, int hitPoints, bool spawned = false) {
    // The tree is completed before adopt takes it, so the engine first meets the villager with its
    // fields already set. Moving the unique_ptr hands over ownership without moving the object,
    // which keeps the returned reference good for as long as the villager lives.
    auto tree = std::make_unique<SceneObject>(name);
    tree->setTag("Villager");
    tree->transform().setLocalPosition(at);
    tree->addComponent<SpriteRenderer>();
    tree->addComponent<SphereCollider>(0.6f).setTrigger(true);
    auto& v = tree->addComponent<VillagerObject>();
    v.HitPoints = hitPoints;
    v.pointsWorth = 50;
    // Standing still keeps the villager at the position a test gave it until it is freed; after
    // that ExitSpeed carries it.
    v.MoveSpeed = 0;
    v.ExitSpeed = 3;
    v.Spawned = spawned;
    auto& system = tree->addComponent<ParticleSystem>();
    system.startSize = 0.3f;
    system.rateOverTime = 6;
    tree->addComponent<Particles>().Smallest = 0.06f;
    h.engine().adopt(std::move(tree), level);
    return v;
  }
  std::shared_ptr<Sprite> shown(const VillagerObject& v) { return v.object().component<SpriteRenderer>()->sprite; }
  // A bubble through the villager, gone again before the next one.
  void shoot(const VillagerObject& v) {
    // The bubble starts on the villager's present position, so the next step brings them together.
    // A bubble that is not already on its way out is destroyed by hand, and the second step
    // carries out the removal; one shot therefore costs two frames.
    SceneObject& b = bubble(v.transform().position());
    h.step(1, kDt);
    if (!b.isDestroying()) h.engine().destroy(&b);
    h.step(1, kDt);
  }
};

// One villager and the bubbles it takes to free it. The two lists run in parallel, one entry for
// each bubble; the last clip entry is not read, because the freeing bubble is checked against the
// hero's UnhypnotizeSound.
struct WakeCase {
  const char* name;
  int hitPoints, strength;
  std::size_t hitClips;
  // After each bubble: the frame shown and the hit clip heard (-1: none); the last bubble frees.
  std::vector<int> frames, clips;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class Waking : public VillagerTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(Waking, EachBubbleStepsThePicturesAndTheFreeingBubbleShowsTheLast) {
  const WakeCase& c = GetParam();
  ArchetypePlayer& hero = makeHero();
  hero.Strength = c.strength;
  hero.VillagerHitSounds.resize(c.hitClips);
  VillagerObject& v = villager("Villager", {1, 2, 0}, c.hitPoints);
  h.step(1, kDt);
  const auto& frames = v.spriteFrames();
  // Must stop the test on failure, since the case tables index up to frame 4.
  ASSERT_EQ(frames.size(), 5u) << "every picture set runs from dazed to freed in five";
  EXPECT_EQ(shown(v), frames[0]);
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    // Emptied before each shot, so the checks below hear this bubble alone.
    sounds.clear();
    shoot(v);
    EXPECT_EQ(shown(v), frames[std::size_t(c.frames[i])]) << "bubble " << i;
    const bool last = i + 1 == c.frames.size();
    EXPECT_EQ(v.IsDestroyed, last) << "bubble " << i;
    if (last) {
      EXPECT_EQ(count(hero.UnhypnotizeSound), 1);
    } else if (c.clips[i] < 0) {
      EXPECT_TRUE(sounds.empty()) << "bubble " << i;
    } else {
      EXPECT_EQ(sounds, std::vector{hero.VillagerHitSounds[std::size_t(c.clips[i])]}) << "bubble " << i;
    }
  }
  // A list of exactly one entry also shows that the bubbles before the freeing one scored nothing.
  EXPECT_EQ(scores, std::vector<int>{50});
  EXPECT_EQ(GameConfig::VillagersSaved, 1);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

// A bubble as strong as the hit points left does not free a villager that still has more than one.
// With 3 points and strength 3 the first bubble keeps frame 0 and is silent, and the second frees.
// With 4 points and strength 2 the first leaves 2 points and shows frame 2, the second changes
// neither picture nor sound, and the third frees. With a single point the first bubble frees at
// once.
INSTANTIATE_TEST_SUITE_P(Cases, Waking,
                         ::testing::Values(WakeCase{"ThreeHitsOneByOne", 3, 1, 3, {1, 2, 4}, {1, 2, -1}},
                                           WakeCase{"AStrongBubbleLeavesItOneStepFromFree", 3, 3, 3, {0, 4}, {-1, -1}},
                                           WakeCase{"OneHitPoint", 1, 1, 3, {4}, {-1}},
                                           // Two clips for four hit points and double bubbles: the
                                           // hit past the list plays the last clip.
                                           WakeCase{"SoundsPastTheListPlayTheLast", 4, 2, 2, {2, 2, 4}, {1, -1, -1}},
                                           WakeCase{"NoHitSoundsAtAll", 3, 1, 0, {1, 2, 4}, {-1, -1, -1}}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(VillagerTest, AFreedVillagerLetsBubblesThroughDropsJuiceAndWalksOffTheOtherWay) {
  makeHero().Strength = 1;
  VillagerObject& right = villager("Right", {2, 2, 0}, 1);
  VillagerObject& left = villager("Left", {-2, -2, 0}, 1);
  // Seen by the view: off the screen's sides they may be thrown away.
  right.IsInView = left.IsInView = true;
  h.step(1, kDt);
  // Taken before the shots, as the baseline for the walk measured below.
  const Vector3 rightAt = right.transform().position(), leftAt = left.transform().position();
  shoot(right);
  EXPECT_TRUE(right.IsDestroyed);
  SceneObject& b = bubble(rightAt, "Through");
  h.step(1, kDt);
  EXPECT_TRUE(exists("Through")) << "villagers never spend bubbles";
  EXPECT_EQ(scores, std::vector<int>{50}) << "a freed villager counts no more bubbles";
  EXPECT_EQ(GameConfig::VillagersSaved, 1);
  h.engine().destroy(&b);
  shoot(left);
  std::vector<ArchetypeSpellJuice*> juice = h.engine().findComponents<ArchetypeSpellJuice>();
  ASSERT_EQ(juice.size(), 2u);
  for (ArchetypeSpellJuice* j : juice) {
    // The juice hangs under the level and not under the villager, so it does not go when the
    // villager is removed.
    EXPECT_EQ(j->object().parent(), level);
    EXPECT_TRUE(j->Type() == Spells::SpeedShoot || j->Type() == Spells::ScatterShoot);
  }
  // The offset (-500, 100) is about 510 long, so a second at speed 3 gives about 2.94 units
  // sideways and 0.59 up. The limit of 2.5 leaves some slack.
  h.run(1.0, kDt);
  const Vector3 r = right.transform().position(), l = left.transform().position();
  // Three units a second toward (x - 500, y + 100) on the right, (x + 500, y - 100) on the left.
  EXPECT_LT(r.x, rightAt.x - 2.5f);
  EXPECT_GT(r.y, rightAt.y);
  EXPECT_GT(l.x, leftAt.x + 2.5f);
  EXPECT_LT(l.y, leftAt.y);
  EXPECT_EQ(GameConfig::VillagersSaved, 2);
  // Five seconds of walking would take the right villager about 14.7 units, from x 2 to about
  // -12.7.
  h.run(4.0, kDt);
  EXPECT_FALSE(exists("Right")) << "gone off the side";
  EXPECT_FALSE(exists("Left"));
}

// A spawner at the top of the screen can place a villager right into a stream of bubbles: the
// physics step meets them before the villager's first frame.
TEST_F(VillagerTest, ABubbleBeforeTheFirstFrameStepsThePicturesAsAnyOther) {
  makeHero().Strength = 1;
  VillagerObject& v = villager("Spawned", {1, 2, 0}, 3, true);
  // No step comes before this bubble, so the single step below holds both the hit and the
  // villager's first frame.
  SceneObject& b = bubble(v.transform().position());
  h.step(1, kDt);
  const auto& frames = v.spriteFrames();
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(shown(v), frames[1]) << "one step from dazed, not back to dazed on the first frame";
  if (!b.isDestroying()) h.engine().destroy(&b);
  h.step(1, kDt);
  // With the bubble above, these make three hits of strength 1 against 3 hit points.
  shoot(v);
  shoot(v);
  EXPECT_TRUE(v.IsDestroyed);
  EXPECT_EQ(shown(v), frames[4]);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

TEST_F(VillagerTest, PlacedVillagersCountTowardTheTotalAndSpawnedOnesWereCountedAlready) {
  makeHero();
  villager("Placed", {0, 2, 0}, 3);
  villager("Spawned", {0, 4, 0}, 3, true);
  EXPECT_EQ(GameConfig::Multiplier, 0) << "counted on the first frame";
  h.step(1, kDt);
  EXPECT_EQ(GameConfig::Multiplier, 1);
  // More frames must not count the placed villager again.
  h.step(3, kDt);
  EXPECT_EQ(GameConfig::Multiplier, 1);
}

TEST_F(VillagerTest, TouchingTheHeroDoesNothingAndFarBelowTheScreenTheVillagerIsGone) {
  ArchetypePlayer& hero = makeHero({0, 0, 0});
  villager("Here", {0, 0, 0}, 3);
  villager("Low", {0, -21, 0}, 3);
  // The counter is shared and keeps running, so the test compares it with its value before the
  // touch and not with zero.
  const int vibrations = Device::vibrateCount();
  h.step(2, kDt);
  EXPECT_EQ(Device::vibrateCount(), vibrations);
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(hero.LifeLossRunning);
  EXPECT_TRUE(exists("Here"));
  EXPECT_FALSE(exists("Low")) << "below half a screen under the bottom edge";
}

TEST_F(VillagerTest, TheTranceSparklesRestartThinWithEachHitAndStopWhenFreed) {
  makeHero().Strength = 1;
  VillagerObject& v = villager("Villager", {0, 2, 0}, 3);
  auto& system = *v.object().component<ParticleSystem>();
  h.step(1, kDt);
  EXPECT_TRUE(system.isPlaying()) << "cleared on the first frame, started again by the first update";
  EXPECT_EQ(system.rateOverTime, FloatRange(6));
  shoot(v);
  EXPECT_EQ(system.rateOverTime, FloatRange(0, 4));
  // A third of the way from 0.3 down to the 0.06 in Smallest: 0.3 - 0.24 / 3 = 0.22.
  EXPECT_NEAR(system.startSize.min, 0.3f - (0.3f - 0.06f) / 3, 1e-5f);
  shoot(v);
  shoot(v);
  ASSERT_TRUE(v.IsDestroyed);
  EXPECT_FALSE(system.isEmitting());
  // Stopping emission alone would let living particles fade out, so the count shows that they were
  // cleared too.
  EXPECT_EQ(system.particleCount(), 0u);
  // An update started the system after the first-frame clear, so several more updates run here to
  // show that they leave it stopped.
  h.step(10, kDt);
  EXPECT_TRUE(system.isStopped()) << "a freed villager's trance does not come back";
}

TEST_F(VillagerTest, ASceneSetsAVillagersMovingFieldsByTheMovingActorsName) {
  auto file = Content::parse("scenes/Villagers.json", R"({"objects": [
    {"template": "Actors/Villager", "name": "Waiting",
     "components": [{"type": "ArchetypeMove", "MoveEnabled": false, "MoveDelay": 2},
                    {"type": "VillagerObject", "ExitSpeed": 5}]}
  ]})");
  ASSERT_NE(file, nullptr);
  auto roots = file->buildScene();
  ASSERT_EQ(roots.size(), 1u);
  // The lookup by base type also finds derived components, so a separate ArchetypeMove added
  // beside the villager would make the count two.
  const std::vector<ArchetypeMove*> actors = roots[0]->componentsOf<ArchetypeMove>();
  ASSERT_EQ(actors.size(), 1u) << "the villager's own behaviour takes the fields, no second actor joins it";
  auto* v = dynamic_cast<VillagerObject*>(actors[0]);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->MoveEnabled);
  EXPECT_EQ(v->MoveDelay, 2.f);
  EXPECT_EQ(v->ExitSpeed, 5);
  // HitPoints is absent from the scene text, so this value can only come from beneath the
  // overrides.
  EXPECT_EQ(v->HitPoints, 3) << "the template's own values stay";
  EXPECT_EQ(h.warnings() + h.errors(), 0);
}

TEST_F(VillagerTest, TheVillagerTemplateCarriesOneMovingActorAndLoadsCleanly) {
  makeHero();
  ObjectTemplate tmpl = Engine::current().resources().loadTemplate("Actors/Villager");
  ASSERT_TRUE(tmpl);
  SceneObject* v = h.engine().instantiate(tmpl, level);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->componentsOf<ArchetypeMove>().size(), 1u);
  ASSERT_NE(v->component<VillagerObject>(), nullptr);
  h.step(1, kDt);
  EXPECT_EQ(h.warnings() + h.errors(), 0);
  // The template's villager counts itself on its first frame, as a placed one does.
  EXPECT_EQ(GameConfig::Multiplier, 1);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The hits demo of the game's own content, its finger resting under the column of villagers:
// every villager is freed and counted, and the juice they drop fills the speed meter to a power-up.
TEST(HitsDemo, TheFingerUnderTheVillagersFreesThemAllAndTheirJuicePowersTheHeroUp) {
  // This test has no fixture to reset the static game values, so it does so itself at both ends.
  GameConfig::RestoreStartValuesForTesting();
  test::Harness h;
  // A fixed seed makes the random choices the same on each run.
  Random::seed(1);
  Content::install(h.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  ASSERT_TRUE(h.engine().scenes().load("HitsDemo"));
  // The finger is not lifted during the run, since the game manager freezes time when no finger
  // touches.
  h.touch({540, 500});
  h.run(15.0);
  EXPECT_EQ(GameConfig::Multiplier, 7) << "every villager the scene places";
  EXPECT_EQ(GameConfig::VillagersSaved, 7);
  EXPECT_GE(GameConfig::Score, 7 * 50);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.25f) << "a full speed meter";
  EXPECT_FALSE(GameConfig::GameOver);
  // Comparing with an empty list makes a failure print the warnings themselves.
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  GameConfig::RestoreStartValuesForTesting();
  // Clears the content roots so that later tests do not load from the demo's folders.
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
