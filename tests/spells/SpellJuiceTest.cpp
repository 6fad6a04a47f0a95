/*
 * Plays pickups out in real engine frames: a drop is instantiated from its template, the hero is
 * moved onto it, and one stepped frame lets the contact happen. The outcome is then read from the
 * HUD's spell count, from which meter object is active, and from the noted sounds, the juice
 * components left in the engine and the captured log. Each test starts with the speed meter shown,
 * so a speed drop fills the current meter while a drop of another spell has to switch meters
 * first.
 */
#include "spells/ArchetypeSpellJuice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/HudFixture.h"
#include "platform/loop/Engine.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {
namespace {

// Juice dropped on a field with the fixture's HUD (speed and big-shot meters, four steps each),
// the speed meter shown, and the hero away from the drops until it is moved onto one.
class SpellJuiceTest : public test::HudFixture {
 protected:
  // The base fixture has to go first because it sets up what the hero and the HUD are made on. The
  // hero waits at y = -8 with a radius of 0.5, well away from drops near the origin.
  void SetUp() override {
    HudFixture::SetUp();
    hero = &makeHero(4);
    hero->addComponent<SphereCollider>(0.5f).setTrigger(true);
    hero->transform().setPosition({0, -8, 0});
    makeHud(true);
    gui().Initialize();
    gui().NewSpell(*bars[0]);
    // Tests compare the whole list of sounds, so whatever setup itself caused is dropped last.
    sounds.clear();
  }

  // Sets the spell before the movement starts. A collected drop leaves the engine, so use the
  // returned reference after a touch only where the drop is expected to stay.
  ArchetypeSpellJuice& drop(Spells type, Vector3 at = {0, 0, 0}) {
    ObjectTemplate tmpl = Engine::current().resources().loadTemplate("SpellObject");
    EXPECT_TRUE(tmpl);
    SceneObject* juice = h.engine().instantiate(tmpl, at, Quaternion::identity());
    auto& j = *juice->component<ArchetypeSpellJuice>();
    j.Type(type);
    j.StartMovement(at);
    return j;
  }
  // Reads the position at the moment of the call, so a drop that has moved since it was made is
  // still met.
  void touch(const ArchetypeSpellJuice& j) {
    hero->transform().setPosition(j.transform().position());
    h.step();
  }
  int juiceLeft() { return int(h.engine().findComponents<ArchetypeSpellJuice>().size()); }

  SceneObject* hero = nullptr;
};

struct Look {
  Spells type;
  const char* child;
  Color glow;
};

TEST_F(SpellJuiceTest, EachSpellShowsItsOwnDropAndAGlowOfItsColour) {
  for (const Look& l : {Look{Spells::SpeedShoot, "SpeedShoot", {1, 0, 0, 0.5f}},
                        Look{Spells::ScatterShoot, "ScatterShoot", {1, 0.92f, 0.016f, 0.5f}},
                        Look{Spells::BigShoot, "BigShoot", {0, 1, 1, 0.5f}}}) {
    ArchetypeSpellJuice& j = drop(l.type);
    EXPECT_NE(j.CurrentSpell, nullptr);
    // Every child is compared, not just the wanted one, so a second picture left on fails as well.
    // This holds before any frame has run.
    for (const auto& child : j.object().children())
      EXPECT_EQ(child->isActive(), child->name() == l.child) << l.child << ": " << child->name();
    // Unlike the picture, the glow is checked only once a frame has passed.
    h.step();
    SceneObject* glow = j.object().findChild("Glow");
    EXPECT_TRUE(glow->isActive());
    EXPECT_EQ(glow->component<SpriteRenderer>()->color, l.glow) << l.child;
    h.engine().destroy(&j.object());
    h.step();
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  EXPECT_EQ(h.errors(), 0);
}

// The object is built by hand without a BigShoot child. Choosing that spell must log an error and
// still switch off the SpeedShoot picture, rather than leave a wrong one showing.
TEST_F(SpellJuiceTest, ASpellWithoutItsPictureSaysSoAndShowsOnlyTheGlow) {
  SceneObject& juice = h.make("Juice");
  h.make("Glow", &juice).addComponent<SpriteRenderer>();
  h.make("SpeedShoot", &juice).addComponent<SpriteRenderer>();
  auto& j = juice.addComponent<ArchetypeSpellJuice>();
  j.Type(Spells::BigShoot);
  EXPECT_EQ(h.log().messages(LogLevel::Error), std::vector<std::string>{"Spell transform for BigShoot not found!"});
  h.step();
  EXPECT_TRUE(juice.findChild("Glow")->isActive());
  EXPECT_FALSE(juice.findChild("SpeedShoot")->isActive());
}

// At 60 frames a second, run(3.0) is 180 frames and run(0.2) another 12, so the burst must end
// within those last 12.
TEST_F(SpellJuiceTest, JuiceOfTheShownMeterFillsItAStepAndGoesItsBurstLingersThreeSeconds) {
  ArchetypeSpellJuice& j = drop(Spells::SpeedShoot);
  h.step();
  touch(j);
  EXPECT_EQ(gui().spellCount(), 1);
  EXPECT_TRUE(bars[0]->isActive());
  EXPECT_EQ(soundNames(), std::vector<std::string>{"soap-pickup-1"});
  EXPECT_EQ(juiceLeft(), 0);
  ASSERT_NE(h.engine().find("SpellParticlesSpeedShoot"), nullptr);
  h.run(3.0);
  EXPECT_NE(h.engine().find("SpellParticlesSpeedShoot"), nullptr);
  h.run(0.2);
  EXPECT_EQ(h.engine().find("SpellParticlesSpeedShoot"), nullptr);
  EXPECT_GT(height(bars[0]), 0) << "the meter grew";
}

TEST_F(SpellJuiceTest, JuiceOfAnotherSpellSwitchesTheMeterAndItsCountStartsAgain) {
  drop(Spells::SpeedShoot, {0, 0, 0});
  drop(Spells::BigShoot, {3, 0, 0});
  h.step();
  // The list is fetched anew for each touch: once the first drop is gone, index 0 is the remaining
  // one. The final meter check relies on the speed drop being listed first.
  touch(*h.engine().findComponents<ArchetypeSpellJuice>()[0]);
  ASSERT_EQ(gui().spellCount(), 1);
  touch(*h.engine().findComponents<ArchetypeSpellJuice>()[0]);
  EXPECT_EQ(gui().spellCount(), 1) << "counted from zero on the new meter";
  EXPECT_FALSE(bars[0]->isActive());
  EXPECT_TRUE(bars[1]->isActive());
  EXPECT_EQ(soundNames(), (std::vector<std::string>{"soap-pickup-1", "soap-pickup-1"}));
}

TEST_F(SpellJuiceTest, OnlyTheHeroCollectsAndOnlyOnce) {
  ArchetypeSpellJuice& j = drop(Spells::SpeedShoot);
  SceneObject& bubble = h.make("Bubble");
  bubble.setTag("Bubble");
  bubble.addComponent<SphereCollider>(0.3f).setTrigger(true);
  // Two frames give a trigger without the Player tag its chance to collect the drop, which must
  // still be there.
  h.step(2);
  EXPECT_EQ(juiceLeft(), 1);
  // A second hero collider arriving in the same step: the drop is spent once.
  SceneObject& twin = h.make("Twin");
  twin.setTag("Player");
  twin.addComponent<SphereCollider>(0.5f).setTrigger(true);
  touch(j);
  EXPECT_EQ(gui().spellCount(), 1);
  EXPECT_EQ(juiceLeft(), 0);
}

// The fixture has meters for speed and big shots only. The contact must leave triggered() false,
// so that the drop isn't spent, and must log nothing.
TEST_F(SpellJuiceTest, WithoutAMeterOfItsSpellTheDropStaysCollectable) {
  ArchetypeSpellJuice& j = drop(Spells::ScatterShoot);
  h.step();
  touch(j);
  EXPECT_EQ(juiceLeft(), 1);
  EXPECT_FALSE(j.triggered());
  EXPECT_EQ(gui().spellCount(), 0);
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  EXPECT_EQ(h.errors(), 0);
}

// The expected warnings also fix the order: the missing picture is reported when drop() sets the
// type, the missing burst only at the pickup. For None a missing picture is a warning, while for
// BigShoot it is an error.
TEST_F(SpellJuiceTest, AMissingBurstStillFillsTheMeterWithOneWarning) {
  meter(1).Type = Spells::None;  // a meter whose spell has no burst template
  ArchetypeSpellJuice& j = drop(Spells::None);
  h.step();
  touch(j);
  EXPECT_EQ(gui().spellCount(), 1);
  EXPECT_TRUE(bars[1]->isActive());
  EXPECT_EQ(juiceLeft(), 0);
  // The drop has no picture of its own either; that is said, and the burst's absence once.
  EXPECT_EQ(
      h.log().messages(LogLevel::Warning),
      (std::vector<std::string>{"Spell transform for None not found!", "template \"SpellParticlesNone\" not found"}));
  h.run(2.5);
  EXPECT_GT(height(bars[1]), 0);
}

}  // namespace
}  // namespace bw
