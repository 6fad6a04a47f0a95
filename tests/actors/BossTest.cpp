/*
 * Plays the boss fight at two scales. BossTest builds a hero, a scrolling level and a wizard piece
 * by piece, records what they send over the event bus, and steps frame by frame through the
 * take-over, movement, shooting, damage and defeat. BossDemo instead runs the whole program once
 * on the demo scene with a generated input recording, and its tests only read what that run left
 * in static members. Both touch the process-wide GameConfig and put it back afterwards. In the
 * small tests a wizard placed below y 7.104 takes over on its first step, which is why most of
 * them step once before doing anything else.
 */
#include "actors/ArchetypeBoss.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ArchetypeFollow.h"
#include "app/Program.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/HitEvent.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/Utilities.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Resources.h"
#include "platform/io/Comfort.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "support/CaseName.h"
#include "support/GameRun.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {

struct ArchetypeBossProbe {
  static bool waiting(const ArchetypeBoss& b) { return b._wait; }
  static float playerHits(const ArchetypeBoss& b) { return b._playerHits; }
  static float startingHpWidth(const ArchetypeBoss& b) { return b._startingHpWidth; }
};

namespace {

constexpr float kDt = 1.f / 64;
// Not a full bar on purpose of the checks: damage has to scale the fill the bar started with, and
// a start of 1 could not tell that from setting the fill to the remaining share.
constexpr float kStartFill = 0.9f;

// A copy of the event's values, since the event itself need not outlive the listener call. The
// clip is kept as a bare pointer and serves only to tell which clip it was; the fixture owns the
// clips.
struct Sound {
  std::string name;
  SoundEvent::SoundType type;
  const AudioClip* clip;
  float volume, pitch;
  bool fade;
};

// The field of the actor tests (view y -9.6..9.6, x -5.4..5.4): the boss takes over below y 7.104
// (viewport 0.87) and its music starts below y 9.6 (viewport 1).
class BossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startPlayField(h);
    Engine::current().resources().setRoots({BW_CONTENT_DIR});  // the hero's power-up rings
    // A fixed seed makes the random choices, such as projectile kinds and hit sounds, the same in
    // every run.
    Random::seed(7);
    Events& bus = Events::instance();
    bus.AddListener<ScoreEvent>(&scores, [this](const ScoreEvent& e) { scores.push_back(e.scoreAmount); });
    bus.AddListener<GameEndEvent>(&ends, [this](const GameEndEvent& e) {
      // Result and killer's name are joined in one string, so a list equal to just "won" proves
      // three things: one end event, a victory, and an empty killer name.
      ends.push_back(e.wonGame ? "won" + e.killerName : "lost" + e.killerName);
      endedAt = h.engine().time().time();
    });
    bus.AddListener<SoundEvent>(&sounds, [this](const SoundEvent& e) {
      sounds.push_back({e.SoundFileName, e.Type, e.SoundClip.get(), e.SoundVolume, e.SoundPitch, e.FadeClip});
    });
    bus.AddListener<HitEvent>(&hits, [this](const HitEvent& e) {
      // These checks run inside the listener, at the moment of the hit, and so apply to every
      // bubble that strikes in any test of this fixture. Afterwards the bubble is destroyed and
      // could not be asked.
      EXPECT_EQ(e.eventType, HitEvent::Type::Spawn);
      EXPECT_FALSE(e.collider->enabled()) << "a bubble that struck cannot strike again";
      EXPECT_EQ(e.collider->object().name(), e.bubble->name());
      hits.push_back(e.bubble->name());
    });
    for (int i = 0; i < 3; ++i) hitClips.push_back(std::make_shared<AudioClip>());
  }
  void TearDown() override {
    // Each defeat leaves the game over, which would stop the actors of the next test from running
    // at all.
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  ArchetypePlayer& makeHero(Vector3 at, int strength = 1) {
    auto tree = std::make_unique<SceneObject>("Hero");
    tree->setTag("Player");
    tree->transform().setLocalPosition(at);
    auto& p = tree->addComponent<ArchetypePlayer>();
    // The strength of the hero's bubbles is what one hit takes off the wizard, so it has to be set
    // before the hero joins the scene.
    p.BubbleInitialStrength = strength;
    h.engine().adopt(std::move(tree));
    return p;
  }

  // The scrolling level root the boss comes down with.
  ArchetypeMove& makeLevel(float speed) {
    auto tree = std::make_unique<SceneObject>("Level");
    tree->setTag("Parent");
    auto& m = tree->addComponent<ArchetypeMove>();
    m.MoveSpeed = speed;
    return *h.engine().adopt(std::move(tree)).component<ArchetypeMove>();
  }

  // A wizard with a picture, a trigger and its health bar, its fields set as a template would.
  template <class Setup>
  ArchetypeBoss& makeBoss(Vector3 at, Setup&& setup, SceneObject* parent = nullptr) {
    // The names matter: the boss looks for its bar at Canvas/HP BG/HP and warns if there is no
    // image there. The setup callback runs after the defaults and before adoption, so a test can
    // override any of them and creation still sees the result.
    auto tree = std::make_unique<SceneObject>("Wizard");
    tree->setTag("Boss");
    tree->transform().setLocalPosition(at);
    tree->addComponent<SpriteRenderer>();
    tree->addComponent<SphereCollider>(0.5f).setTrigger(true);
    SceneObject& canvas = tree->addChild("Canvas");
    canvas.makeRect();
    SceneObject& back = canvas.addChild("HP BG");
    back.makeRect();
    SceneObject& fill = back.addChild("HP");
    fill.makeRect();
    Image& bar = fill.addComponent<Image>();
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = kStartFill;
    auto& b = tree->addComponent<ArchetypeBoss>();
    b.BossMusicClip = music;
    b.BossDeathClip = death;
    b.BossHitClips = hitClips;
    b.pointsWorth = 500;
    setup(b);
    h.engine().adopt(std::move(tree), parent);
    return b;
  }
  ArchetypeBoss& makeBoss(Vector3 at) {
    return makeBoss(at, [](ArchetypeBoss&) {});
  }

  // A bubble standing where it is put, touching whatever it is put on from the next physics step.
  SceneObject& bubbleAt(Vector3 at, float radius = 0.2f) {
    // Each bubble gets its own number so that the recorded hits can be told apart. One that
    // touches the wizard is destroyed within a step, so callers that look at it later hold it in a
    // Ref, not by this reference.
    auto tree = std::make_unique<SceneObject>("Bubble " + std::to_string(++bubbleCount));
    tree->setTag("Bubble");
    tree->transform().setLocalPosition(at);
    tree->addComponent<Body>();
    tree->addComponent<SphereCollider>(radius).setTrigger(true);
    return h.engine().adopt(std::move(tree));
  }

  float fill(const ArchetypeBoss& b) { return b.HealthFill->fillAmount; }
  int soundsOfType(SoundEvent::SoundType type) {
    int n = 0;
    for (const Sound& s : sounds) n += s.type == type;
    return n;
  }

  test::Harness h;
  std::shared_ptr<AudioClip> music = std::make_shared<AudioClip>();
  std::shared_ptr<AudioClip> death = std::make_shared<AudioClip>();
  std::vector<std::shared_ptr<AudioClip>> hitClips;
  std::vector<int> scores;
  std::vector<std::string> ends;
  std::vector<Sound> sounds;
  std::vector<std::string> hits;
  // Stays negative until an end event arrives, so a time of 0 cannot be mistaken for one.
  double endedAt = -1;
  int bubbleCount = 0;
};

// The level scrolls at 2 units a second, so the wizard goes from y 12 to 10 in the first second
// and to 8 in the next. That places it first above the music line at 9.6, then between it and the
// take-over line at 7.104.
TEST_F(BossTest, ComesDownWithTheLevelThenTakesOverAndStopsTheScrolling) {
  makeHero({0, -6, 0});
  ArchetypeMove& level = makeLevel(2);
  ArchetypeBoss& boss = makeBoss(
      {0, 12, 0}, [](ArchetypeBoss& b) { b.BackgroundDelay = 2; }, &level.object());

  h.step(64, kDt);  // y 10: still above the screen
  EXPECT_TRUE(sounds.empty());
  h.step(64, kDt);  // y 8: in view, not far enough in
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].type, SoundEvent::SoundType::Music);
  EXPECT_EQ(sounds[0].clip, music.get());
  EXPECT_TRUE(sounds[0].fade);
  EXPECT_TRUE(ArchetypeBossProbe::waiting(boss));
  EXPECT_EQ(boss.object().parent(), &level.object());

  // 40 frames take it another 1.25 units down, to 6.75 if it were still carried. The line is
  // crossed in the 29th, so the take-over is about 11 frames old here, far less than the
  // BackgroundDelay of 2 s.
  h.step(40, kDt);  // below y 7.104
  EXPECT_FALSE(ArchetypeBossProbe::waiting(boss));
  EXPECT_EQ(boss.object().parent(), nullptr);
  EXPECT_FALSE(boss.MoveEnabled);
  EXPECT_TRUE(level.MoveEnabled) << "the level scrolls on for BackgroundDelay seconds";
  // Measured after the take-over. The level goes on moving during the delay, so a wizard still
  // attached to it would end up lower.
  const float y = boss.transform().position().y;
  h.step(64 * 2, kDt);
  EXPECT_FALSE(level.MoveEnabled);
  EXPECT_FLOAT_EQ(boss.transform().position().y, y) << "the wizard left the level and holds its height";
  EXPECT_EQ(soundsOfType(SoundEvent::SoundType::Music), 1) << "the music starts once";
}

// At y 8 the wizard is in view but above the take-over line, and with no level to carry it down it
// goes on waiting. The bubble lies right on it and must come through unspent, with its collider
// still on.
TEST_F(BossTest, ABubbleBeforeTheTakeOverPassesThrough) {
  makeHero({0, -6, 0});
  ArchetypeBoss& boss = makeBoss({0, 8, 0});
  h.step(2, kDt);
  const Ref<SceneObject> bubble(&bubbleAt({0, 8, 0}));
  h.step(2, kDt);
  // Checked with ASSERT because a spent bubble would turn the Ref null, and the next line
  // dereferences it.
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->component<SphereCollider>()->enabled());
  EXPECT_TRUE(hits.empty());
  EXPECT_FLOAT_EQ(fill(boss), kStartFill);
}

struct Movement {
  const char* name;
  ArchetypeBoss::Movements type;
  float heroX;
  std::vector<Vector3> bubbles;  // offsets from the wizard
  // An absolute x, not an offset from the wizard, unlike the bubbles.
  std::optional<float> targetX;  // none: the wizard stands still
  // Multiplies the SmoothTime of 0.2 s: avoiding the hero uses 0.8 s, following 0.4 s and dodging
  // the plain 0.2 s.
  float smoothFactor;
};

void PrintTo(const Movement& c, std::ostream* os) { *os << c.name; }

class BossMovement : public BossTest, public ::testing::WithParamInterface<Movement> {};

TEST_P(BossMovement, HeadsForItsTargetWithTheSmoothTimeOfItsKind) {
  const Movement& c = GetParam();
  makeHero({c.heroX, -6, 0});
  const Vector3 start{0.5f, 5, 0};
  // The bubbles are placed before the wizard so that they are already there when it picks its
  // target on its first step.
  for (Vector3 offset : c.bubbles) bubbleAt(start + offset);
  ArchetypeBoss& boss = makeBoss(start, [&](ArchetypeBoss& b) {
    b.MovementType = c.type;
    b.SmoothTime = 0.2f;
  });
  h.step(1, kDt);
  Vector3 expected = start;
  if (c.targetX) {
    Vector3 velocity{};
    // The expected place comes from the same smoothing function, started at rest and run for one
    // frame. A wrong target or a wrong smooth time therefore shows up after a single step.
    expected = Utilities::SmoothFollow(start, {*c.targetX, start.y, start.z}, velocity, 0.2f * c.smoothFactor, kDt);
    // Makes sure that the case asks for a visible movement; otherwise a wizard standing still
    // would pass.
    ASSERT_NE(expected.x, start.x);
  }
  EXPECT_NEAR(boss.transform().position().x, expected.x, 1e-5f);
  EXPECT_FLOAT_EQ(boss.transform().position().y, start.y);
  h.step(64 * 3, kDt);
  // Only the hero's cases are followed to the end, because the hero stays put and so does the
  // target. The cases with bubbles, and the wizard that stands still, are judged on the first step
  // alone.
  if (!c.bubbles.empty() || !c.targetX) return;
  EXPECT_NEAR(boss.transform().position().x, *c.targetX, 0.05f) << "settles on the target";
}

// The two-bubble case adds a bubble at (1, 3.6) to the one at (-1, 4) of the left-bubble case. The
// target turns from 2 to -2, so the lower bubble decides. In the last case a bubble 2.5 units away
// is ignored, while one about 1.8 away is dodged; the hero at x 3 has no influence.
INSTANTIATE_TEST_SUITE_P(
    Cases, BossMovement,
    ::testing::Values(
        Movement{"AvoidMirrorsTheHero", ArchetypeBoss::Movements::AvoidPlayerPosition, 1.5f, {}, -1.5f, 4},
        Movement{"FollowTakesTheHerosX", ArchetypeBoss::Movements::Follow, 1.5f, {}, 1.5f, 2},
        Movement{"DodgeALeftBubble", ArchetypeBoss::Movements::DodgeProjectiles, 0, {{-1.5f, -1, 0}}, 2.f, 1},
        Movement{"DodgeABubbleBelow", ArchetypeBoss::Movements::DodgeProjectiles, 0, {{-0.5f, -1.5f, 0}}, -3.f, 1},
        Movement{"DodgeTheLowestOfTwo",
                 ArchetypeBoss::Movements::DodgeProjectiles,
                 0,
                 {{-1.5f, -1, 0}, {0.5f, -1.4f, 0}},
                 -2.f,
                 1},
        Movement{"NoBubbleInReach", ArchetypeBoss::Movements::DodgeProjectiles, 3, {{0, -2.5f, 0}}, std::nullopt, 1}),
    test::ByName{});

// The direction has length 1 and is multiplied by the projectile speed of 4 in the checks.
struct Shooting {
  const char* name;
  ArchetypeBoss::ShootModes mode;
  Vector3 hero;
  Vector3 direction;
};

void PrintTo(const Shooting& c, std::ostream* os) { *os << c.name; }

class BossShooting : public BossTest, public ::testing::WithParamInterface<Shooting> {};

TEST_P(BossShooting, EveryShotFliesItsWayAndHurts) {
  const Shooting& c = GetParam();
  makeHero(c.hero);
  int built = 0;
  // Makes a template that builds a projectile on demand and counts it. The name is captured by
  // value because the factory is called long after this helper has returned; the counter is
  // captured by reference and lives as long as the test.
  auto projectile = [&](const std::string& name) {
    return ObjectTemplate(name, [&built, name] {
      ++built;
      auto o = std::make_unique<SceneObject>(name);
      o->addComponent<Body>();
      o->addComponent<SphereCollider>(0.2f).setTrigger(true);
      o->addComponent<ArchetypeMove>();
      return o;
    });
  };
  ArchetypeBoss& boss = makeBoss({0, 2, 0}, [&](ArchetypeBoss& b) {
    b.MovementType = ArchetypeBoss::Movements::DodgeProjectiles;  // stands still without bubbles
    b.ShootMode = c.mode;
    b.ProjectileSpeed = 4;
    b.Projectiles = {projectile("Spark"), projectile("Orb")};
  });
  // The wizard takes over and shoots in this first frame already, so together with the 39 that
  // follow there are 40 shots.
  h.step(1, kDt);
  const Vector3 from = boss.transform().position();
  h.step(39, kDt);
  EXPECT_EQ(built, 40) << "no interval: a shot every frame";
  int sparks = 0;
  for (const char* kind : {"Spark", "Orb"}) {
    // The shots carry no tag, so the search returns them among other untagged objects and the name
    // picks them out.
    for (SceneObject* shot : h.engine().findAllWithTag("")) {
      if (shot->name() != kind) continue;
      sparks += std::string(kind) == "Spark";
      const Vector3 v = shot->component<Body>()->velocity();
      EXPECT_NEAR(v.x, c.direction.x * 4, 1e-4f);
      EXPECT_NEAR(v.y, c.direction.y * 4, 1e-4f);
      // The aim may have a depth component, but the shot must stay in its own plane.
      EXPECT_EQ(v.z, 0.f);
      EXPECT_TRUE(shot->component<ArchetypeMove>()->KillsPlayer);
    }
  }
  // Wide bounds around the even split of 20 out of 40: they only show that neither kind is left
  // out.
  EXPECT_GT(sparks, 5);
  EXPECT_LT(sparks, 35) << "both kinds are picked";
  EXPECT_EQ(boss.transform().position().x, from.x);
}

// For the shot at the player the offset (3, -4, -0.5) has length 5.025, so the velocity is (2.388,
// -3.184). Aiming in the plane alone would give (2.4, -3.2), which the tolerance of 0.0001 tells
// apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, BossShooting,
    ::testing::Values(
        Shooting{"Down", ArchetypeBoss::ShootModes::Down, {3, -6, 0}, {0, -1, 0}},
        Shooting{"RandomIsDownToo", ArchetypeBoss::ShootModes::Random, {3, -6, 0}, {0, -1, 0}},
        // The hero flies at its own depth, half a unit nearer than the
        // wizard: the aim is the 3D direction's x and y.
        Shooting{"AtThePlayer", ArchetypeBoss::ShootModes::AtPlayer, {3, -2, 0}, Vector3{3, -4, -0.5f}.normalized()}),
    test::ByName{});

// The template is still asked for an object at every shot, so the counter measures the interval
// although nothing is ever fired. The missing Body is reported on the first of these shots only.
TEST_F(BossTest, ShotsKeepTheirIntervalAndAShotWithoutABodyIsWarnedOfOnce) {
  makeHero({0, -6, 0});
  int built = 0;
  ObjectTemplate still("Still", [&built] {
    ++built;
    return std::make_unique<SceneObject>("Still");
  });
  makeBoss({0, 2, 0}, [&](ArchetypeBoss& b) {
    b.MovementType = ArchetypeBoss::Movements::DodgeProjectiles;
    b.ProjectileInterval = 0.25f;
    b.Projectiles = {still};
  });
  h.step(64 * 2 + 1, kDt);
  // 16 frames of counting up to the interval, then a shot: one every 17 frames.
  EXPECT_EQ(built, 129 / 17);
  EXPECT_EQ(h.log().messages(LogLevel::Warning),
            std::vector<std::string>{"The boss's projectile \"Still\" has no Body; it is not shot"});
  h.step(1, kDt);
  EXPECT_EQ(h.engine().find("Still"), nullptr);
}

// One row of damage: how many bubbles of which strength meet how much health. The fill is given as
// a share, so 2/3 stands for 0.9 x 2/3 = 0.6 on the bar.
struct Damage {
  const char* name;
  float health;
  int strength;
  int bubbles;
  float fillAfter;  // as a share of the starting fill
  bool dying;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class BossDamage : public BossTest, public ::testing::WithParamInterface<Damage> {};

// Puts the bubbles on the wizard one at a time, each gone before the next arrives, and then
// compares the bar, the hit counter, the recorded hits, the sounds and the end of the game.
TEST_P(BossDamage, EachBubbleTakesItsShareOffTheBarAndIsSpent) {
  const Damage& c = GetParam();
  makeHero({0, -6, 0}, c.strength);
  ArchetypeBoss& boss = makeBoss({0, 2, 0}, [&](ArchetypeBoss& b) {
    b.Health = c.health;
    b.MovementType = ArchetypeBoss::Movements::Follow;
  });
  h.step(1, kDt);
  for (int i = 0; i < c.bubbles; ++i) {
    // A Ref turns null when its object is destroyed, which is how the test sees that the bubble
    // was used up by the one step.
    const Ref<SceneObject> bubble(&bubbleAt(boss.transform().position()));
    h.step(1, kDt);
    EXPECT_EQ(bubble, nullptr) << "spent";
    h.step(1, kDt);
  }
  EXPECT_NEAR(fill(boss), kStartFill * c.fillAfter, 1e-5f);
  // The counter is not cut off at the health: a bubble of strength 3 against health 2 leaves it at
  // 3, while the bar stops at 0.
  EXPECT_FLOAT_EQ(ArchetypeBossProbe::playerHits(boss), float(c.strength * c.bubbles));
  EXPECT_EQ(int(hits.size()), c.bubbles);
  // One sound for each hit, and one more for the death if the last hit was fatal. The music has a
  // type of its own and is not counted.
  EXPECT_EQ(soundsOfType(SoundEvent::SoundType::SFX), c.bubbles + (c.dying ? 1 : 0));
  EXPECT_EQ(GameConfig::GameOver, c.dying);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossDamage,
                         ::testing::Values(Damage{"ThirdOfThree", 3, 1, 1, 2.f / 3, false},
                                           Damage{"FirstOfTwo", 2, 1, 1, 0.5f, false},
                                           Damage{"SecondOfTwoDefeats", 2, 1, 2, 0, true},
                                           Damage{"StrongBubbleDefeatsAtOnce", 2, 2, 1, 0, true},
                                           Damage{"TheBarStopsAtEmpty", 2, 3, 1, 0, true}),
                         test::ByName{});

// With several clips the choice leaves out the last one: of three, only the first two may be
// heard. With a single clip that rule would leave nothing to play, so that clip is used.
TEST_F(BossTest, HitSoundsNeverPickTheLastClipUnlessItIsTheOnlyOne) {
  makeHero({0, -6, 0});
  ArchetypeBoss& boss = makeBoss({0, 2, 0}, [](ArchetypeBoss& b) { b.Health = 1000; });
  h.step(1, kDt);
  for (int i = 0; i < 30; ++i) {
    bubbleAt(boss.transform().position());
    h.step(2, kDt);
  }
  // The wizard starts below the music line, so its music is the first sound, sent on the first
  // step before any bubble was placed.
  sounds.erase(sounds.begin());  // the music
  ASSERT_EQ(sounds.size(), 30u);
  bool first = false, second = false;
  for (const Sound& s : sounds) {
    EXPECT_NE(s.clip, hitClips[2].get());
    first |= s.clip == hitClips[0].get();
    second |= s.clip == hitClips[1].get();
    EXPECT_FALSE(s.fade);
  }
  // Both permitted clips must turn up, so a choice stuck on one of them would fail here.
  EXPECT_TRUE(first && second);

  boss.BossHitClips = {hitClips[2]};
  sounds.clear();
  bubbleAt(boss.transform().position());
  h.step(2, kDt);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, hitClips[2].get());
}

// With reduced motion the dying wizard blushes pale red and dims by turns, on the same beat, and the
// level is won at the same moment.
TEST_F(BossTest, WithReducedMotionTheDefeatFlashesSoftlyOnTheSameBeat) {
  // This switch is global like GameConfig, but the fixture does not restore it, hence the reset
  // further down in the test.
  Comfort::setReducedMotion(true);
  makeHero({0, -6, 0});
  ArchetypeBoss& boss = makeBoss({0, 2, 0}, [](ArchetypeBoss& b) { b.Health = 1; });
  SpriteRenderer* sprite = boss.object().component<SpriteRenderer>();
  h.step(1, kDt);
  bubbleAt(boss.transform().position());
  h.step(1, kDt);
  const double defeatedAt = h.engine().time().time();
  // The first flash belongs to the step in which the bubble strikes. With full motion it would be
  // pure red.
  EXPECT_EQ(sprite->color, (Color{1, 0.65f, 0.65f, 1}));
  h.step(10, kDt);  // 0.156 s: the first dimming
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 0.6f})) << "dimmed, never gone";
  float faintest = 1;
  // Called after every step taken from here on: it remembers the lowest opacity and checks the
  // green channel, which would drop to 0 in a full red flash.
  auto look = [&] {
    faintest = std::min(faintest, sprite->color.a);
    EXPECT_GE(sprite->color.g, 0.6f) << "never full red";
  };
  // Together with the 10 frames before, this is 24 frames or 0.375 s. The 13 runs of 0.1 s after
  // it bring the time to 1.675 s, just past the last flash.
  for (int i = 0; i < 14; ++i) {
    h.step(1, kDt);
    look();
  }
  for (int i = 0; i < 13; ++i) {  // to 1.675 s since the defeat
    h.run(0.1);
    look();
  }
  EXPECT_GE(faintest, 0.6f);
  EXPECT_EQ(sprite->color, Color::white()) << "eight flashes in 1.6 s, ending white";
  EXPECT_LT(boss.transform().localScale().x, 1.f) << "shrinking";
  EXPECT_TRUE(ends.empty());
  h.run(1.5);
  Comfort::reset();
  EXPECT_EQ(scores, std::vector<int>{500});
  EXPECT_EQ(ends, std::vector<std::string>{"won"});
  // The length of the sequence, 2.6 s, is the same number that the full-motion test expects; the
  // two have to be changed together.
  EXPECT_NEAR(endedAt - defeatedAt, 2.6, 0.05) << "won at the same moment as with full motion";
}

TEST_F(BossTest, DefeatFlashesShrinksAndWinsTheLevelOnceWhateverBubblesFollow) {
  makeHero({0, -6, 0});
  ArchetypeBoss& boss = makeBoss({0, 2, 0}, [](ArchetypeBoss& b) { b.Health = 1; });
  // The wizard destroys itself at the end of the sequence, which leaves the plain reference
  // dangling. Only this Ref may be used to ask about it then.
  const Ref<SceneObject> wizard(&boss.object());
  SpriteRenderer* sprite = boss.object().component<SpriteRenderer>();
  h.step(1, kDt);
  bubbleAt(boss.transform().position());
  h.step(1, kDt);
  const double defeatedAt = h.engine().time().time();
  EXPECT_TRUE(GameConfig::GameOver);
  EXPECT_EQ(sprite->color, (Color{1, 0, 0, 1}));
  ASSERT_EQ(sounds.size(), 3u) << "the music, the hit, the death";
  // A reference into the recorded list, good only until the next sound is added. It is therefore
  // checked completely before the next bubble lands.
  const Sound& dying = sounds[2];
  EXPECT_EQ(dying.name, "");
  EXPECT_EQ(dying.type, SoundEvent::SoundType::SFX);
  EXPECT_EQ(dying.clip, death.get());
  EXPECT_EQ(dying.volume, 1.f);
  EXPECT_EQ(dying.pitch, 1.f);
  EXPECT_TRUE(dying.fade);

  // Bubbles go on landing during the death sequence.
  for (int i = 0; i < 3; ++i) {
    bubbleAt(boss.transform().position());
    h.step(8, kDt);
  }
  // The fatal hit plus the three late ones: bubbles are still spent and reported while the wizard
  // is dying, but they neither start the sequence again nor win a second time.
  EXPECT_EQ(int(hits.size()), 4);
  EXPECT_EQ(fill(boss), 0.f);
  // 24 frames of bubbles are 0.375 s, and 1.3 s more make 1.675 s.
  h.run(1.3);  // 1.675 s since the defeat
  EXPECT_EQ(sprite->color, Color::white()) << "eight flashes in 1.6 s, ending white";
  EXPECT_LT(boss.transform().localScale().x, 1.f) << "shrinking";
  EXPECT_TRUE(ends.empty());
  h.run(1.5);
  EXPECT_EQ(wizard, nullptr);
  EXPECT_EQ(scores, std::vector<int>{500});
  EXPECT_EQ(ends, std::vector<std::string>{"won"});
  EXPECT_NEAR(endedAt - defeatedAt, 2.6, 0.05);
  // The score is added by the hero in answer to the score event, so seeing 500 here shows that the
  // event was sent and handled in time.
  EXPECT_EQ(GameConfig::Score, 500) << "the hero counted the points before the end";
  EXPECT_TRUE(GameConfig::GameWon);
}

TEST_F(BossTest, AMissingHealthBarIsReportedAndBubblesStillDefeatTheWizard) {
  // This wizard lacks the picture as well as the bar, so the death sequence also has to get by
  // without a sprite to colour.
  makeHero({0, -6, 0});
  auto tree = std::make_unique<SceneObject>("Bare Wizard");
  tree->setTag("Boss");
  tree->transform().setLocalPosition({0, 2, 0});
  tree->addComponent<SphereCollider>(0.5f).setTrigger(true);
  auto& boss = tree->addComponent<ArchetypeBoss>();
  boss.Health = 1;
  h.engine().adopt(std::move(tree));
  EXPECT_EQ(h.log().messages(LogLevel::Warning),
            std::vector<std::string>{"The boss \"Bare Wizard\" has no health bar image at Canvas/HP BG/HP"});
  h.step(1, kDt);
  bubbleAt({0, 2, 0});
  // Longer than the 2.6 s of the death sequence, so the victory falls within it.
  h.run(3);
  EXPECT_EQ(ends, std::vector<std::string>{"won"});
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

namespace fs = std::filesystem;

// What the boss demo run showed, frame by frame.
struct DemoSeen {
  std::int64_t takeOver = 0, levelStopped = 0, chaseOver = 0, won = 0;
  int multiplierFirst = -1, multiplierLast = -1, scoreAtWin = -1;
  // Holds the key of each object seen. An object found again in hundreds of frames is counted
  // once, and one that has left the scene stays counted.
  std::set<std::uint64_t> villagers, flies;
  bool snakeChasedDown = false;
};

// The boss demo scene of the game's own content, played headless by a finger sweeping slowly from
// side to side near the bottom of the screen: the spawners place their villagers and flies, the
// scorpion-snake chases the hero and then takes its zig-zag path, and the wizard comes down, takes
// over, stops the level and is defeated by the hero's bubbles.
class BossDemo : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite. The long run is shared by all
  // the tests here, which only read its results.
  static void SetUpTestSuite() {
    GameConfig::RestoreStartValuesForTesting();
    seen_ = DemoSeen{};
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path data = fs::temp_directory_path() / ("bw-boss-demo-" + std::to_string(::getpid()));
    fs::create_directories(data);
    const fs::path recording = data / "sweep.rec";
    {
      // The inner block closes the stream, so the recording is completely on disk before the
      // program opens it.
      std::ofstream rec(recording);
      rec << "bubblewake-input 2\ndt 0.016666668\nseed 1\n";
      // One line for each frame. The x value swings 260 to either side of 540, from 280 to 800,
      // and takes about 7 s for a full sweep at 60 frames a second; y stays at 500.
      for (int f = 1; f <= kFrames; ++f)
        rec << f << " 1 " << int(std::lround(540 + 260 * std::sin(f / 60.0 * 0.9))) << " 500\n";
      rec << "end\n";
    }
    ProgramSetup setup;
    // Called after every frame of the run. It writes only to static members and so needs no
    // captures; the objects it finds are looked up afresh each time, as any of them may have gone
    // since the last frame.
    setup.afterFrame = [](std::int64_t frame) {
      Engine& engine = Engine::current();
      // Taken on the first call only, so it shows the multiplier as it was before the spawners had
      // placed anything.
      if (seen_.multiplierFirst < 0) seen_.multiplierFirst = GameConfig::Multiplier;
      seen_.multiplierLast = GameConfig::Multiplier;
      for (SceneObject* v : engine.findAllWithTag("Villager")) seen_.villagers.insert(Ref<SceneObject>(v).key());
      for (SceneObject* f : engine.findAllWithTag("Fly")) seen_.flies.insert(Ref<SceneObject>(f).key());
      SceneObject* wizard = engine.find("Wizard");
      // Having no parent is the sign of the take-over, because the wizard leaves the level at that
      // moment. The zero test keeps the first such frame, here and in the checks below.
      if (wizard && !wizard->parent() && !seen_.takeOver) seen_.takeOver = frame;
      if (SceneObject* level = engine.find("Level"))
        if (!level->component<ArchetypeMove>()->MoveEnabled && !seen_.levelStopped) seen_.levelStopped = frame;
      if (SceneObject* snake = engine.find("Snake")) {
        auto* follow = snake->component<ArchetypeFollow>();
        // The end of the chase is read from this flag going off. The nearness to the hero is only
        // recorded before that, so that the path taken later cannot count as chasing.
        if (!follow->AnimateOnlyInCamera && !seen_.chaseOver) seen_.chaseOver = frame;
        if (SceneObject* hero = engine.findWithTag("Player"))
          if (!seen_.chaseOver && snake->transform().position().y < hero->transform().position().y + 3)
            seen_.snakeChasedDown = true;
      }
      if (GameConfig::GameWon && !seen_.won) {
        seen_.won = frame;
        // Read in the first frame that shows the victory, so points arriving later would not be
        // included.
        seen_.scoreAtWin = GameConfig::Score;
      }
    };
    const test::GameRun run =
        test::runGame({"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content", BW_CONTENT_DIR, "--scene",
                       "BossDemo", "--replay", recording.string(), "--data-dir", data.string()},
                      setup);
    exitCode_ = run.exitCode;
    warnings_ = run.warnings;
    errText_ = run.err;
    // The overload with an error code does not throw, so files that cannot be deleted do not fail
    // the suite.
    std::error_code ec;
    fs::remove_all(data, ec);
    GameConfig::RestoreStartValuesForTesting();
  }

  // 40 seconds at 60 frames a second, enough for the take-over at about 16 s and the fight after
  // it.
  static constexpr int kFrames = 2400;
  static inline DemoSeen seen_;
  static inline int exitCode_ = -1;
  static inline std::vector<std::string> warnings_;
  static inline std::string errText_;
};

TEST_F(BossDemo, RunsWithoutAProblem) {
  // The program's error output is printed only if the exit code is wrong, as the first hint at the
  // cause.
  EXPECT_EQ(exitCode_, 0) << errText_;
  EXPECT_EQ(warnings_, std::vector<std::string>{});
}

TEST_F(BossDemo, TheSpawnersCountTheVillagersTheyReallyPlace) {
  // The repeating spawner runs villager, fly twice and a villager again; the one-shot adds a fly.
  EXPECT_EQ(seen_.villagers.size(), 3u);
  EXPECT_EQ(seen_.flies.size(), 3u);
  // The multiplier equals the number of villagers placed and has its final value from the first
  // frame on, so it does not grow as they appear.
  EXPECT_EQ(seen_.multiplierFirst, 3) << "planned before any villager came";
  EXPECT_EQ(seen_.multiplierLast, 3);
}

TEST_F(BossDemo, TheSnakeChasesTheHeroThenTakesItsPath) {
  EXPECT_TRUE(seen_.snakeChasedDown);
  // The snake reaches the top edge (y 9.6) after about (19 - 9.6) / 1.5 s of scrolling, then
  // chases for 3 s.
  EXPECT_NEAR(static_cast<double>(seen_.chaseOver) / 60.0, (19 - 9.6) / 1.5 + 3, 0.2);
}

TEST_F(BossDemo, TheWizardTakesOverStopsTheLevelAndItsDefeatWinsWithItsPoints) {
  // Viewport 0.87 is y 7.104: the wizard placed at 31 gets there after about 16 s of scrolling.
  EXPECT_NEAR(static_cast<double>(seen_.takeOver) / 60.0, (31 - 7.104) / 1.5, 0.1);
  EXPECT_NEAR(double(seen_.levelStopped - seen_.takeOver) / 60, 2, 0.05) << "BackgroundDelay";
  // Also fails if the game was not won at all, because the frame then still holds 0.
  ASSERT_GT(seen_.won, seen_.takeOver);
  EXPECT_GE(seen_.scoreAtWin, 1000) << "the wizard's points are in before the end screen";
}

}  // namespace
}  // namespace bw
