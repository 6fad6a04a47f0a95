/*
 * Drives the boss fight on top of the base actor's frame step. Each frame onFrame lets the base
 * move first, then compares the wizard's viewport height with two thresholds; past the lower one
 * it detaches him, starts Spawned once, and runs BossMove and Shoot. Contacts arrive separately in
 * onOverlapBegin, which adds up bubble strength and starts DestroyWizard when the health is used
 * up. The _wait flag keeps contacts out until the takeover, and GameConfig::GameOver, set by
 * DestroyWizard, stops movement and shooting.
 */
#include "actors/ArchetypeBoss.h"

#include <algorithm>
#include <string>

#include "actors/Hero.h"
#include "actors/RedBlink.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/HitEvent.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/Utilities.h"
#include "platform/audio/AudioClip.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace bw {

namespace {

constexpr const char* kHealthBarPath = "Canvas/HP BG/HP";
// Viewport y below which the music starts, and below which the wizard takes over.
constexpr float kShowsAt = 1.f;
// Between 1 and 0.87 the music already plays while the base class alone still moves the wizard.
constexpr float kTakesOverAt = 0.87f;
// How far around the wizard it looks for bubbles to dodge, and how far beside one it goes.
constexpr float kDodgeReach = 2.f;
constexpr float kDodgeStep = 3.f;
// The dying wizard blinks red this many times (1.6 s) before he shrinks away.
constexpr int kFlashes = 8;
constexpr float kShrinkTime = 1.f;

}  // namespace

void ArchetypeBoss::onCreate() {
  // The base goes first because it looks up _player, _playerScript and the camera that the methods
  // here rely on.
  ArchetypeMove::onCreate();
  _parent = Ref<SceneObject>(engine().findWithTag("Parent"));
  if (SceneObject* bar = object().findChild(kHealthBarPath)) HealthFill = bar->component<Image>();
  // The bar's fill at creation counts as full health; onOverlapBegin takes its steps as shares of
  // it, so a bar that starts at 0.8 empties over the same number of hits as one at 1.
  if (Image* fill = HealthFill.get())
    _startingHpWidth = fill->fillAmount;
  else
    Log::warning("The boss \"" + object().name() + "\" has no health bar image at " + kHealthBarPath);
  _sprite = object().component<SpriteRenderer>();
  _lifeLossRunning = false;
}

void ArchetypeBoss::onFrame() {
  ArchetypeMove::onFrame();
  Camera* camera = ViewCamera();
  if (!camera) return;
  const Vector3 v = camera->worldToViewport(transform().position());
  if (v.y < kShowsAt && !_musicPlayed) {
    Events::instance().Raise(SoundEvent::WithClip(BossMusicClip, SoundEvent::SoundType::Music, true));
    _musicPlayed = true;
  }
  // Written as a negated comparison so that a NaN height also counts as not there yet.
  if (!(v.y < kTakesOverAt)) return;
  // Sits below the music check, so the music can start on a paused frame while the takeover waits.
  if (GameConfig::GamePaused || GameConfig::GameOver) return;

  MoveEnabled = false;
  // The level goes on scrolling for BackgroundDelay seconds; still attached, the wizard would be
  // carried along with it. His world position is kept.
  if (object().parent()) object().setParent(nullptr, true);
  if (_wait) {
    startRoutine(Spawned());
    _wait = false;
  }
  BossMove();
  if (!Projectiles.empty()) Shoot();
}

// Picks a target x for the movement type and eases toward it, keeping y and z. _velocity carries
// the smoothing from one frame to the next.
void ArchetypeBoss::BossMove() {
  SceneObject* hero = _player.get();
  // Every rule but dodging heads for the hero's x; without a hero the wizard holds still.
  if (!hero && MovementType != Movements::DodgeProjectiles) return;
  _playerPos = hero ? hero->transform().position().x : 0.f;
  Transform& t = transform();
  _wizardPos = t.position();
  float smoothTime = SmoothTime;
  float targetX = _wizardPos.x;
  switch (MovementType) {
    case Movements::AvoidPlayerPosition:
      // Mirrors the hero about x = 0: a hero at 2 sends the wizard toward -2. With SmoothTime 0.1
      // the smoothing here is 0.4 s, against 0.2 for Follow and 0.1 for dodging.
      targetX = -_playerPos;
      smoothTime *= 4;
      break;
    case Movements::Follow:
      targetX = _playerPos;
      smoothTime *= 2;
      break;
    case Movements::DodgeProjectiles: {
      const Collider* lowest = nullptr;
      float lowestY = 0;
      for (Collider* c : Physics::of(engine()).overlapping(_wizardPos, kDodgeReach)) {
        if (!c->object().hasTag("Bubble")) continue;
        const float y = c->object().transform().position().y;
        if (!lowest || y < lowestY) {
          lowest = c;
          lowestY = y;
        }
      }
      // With no bubble in reach he stays where he is, and _velocity is left as it was.
      if (!lowest) return;
      const float bx = lowest->object().transform().position().x;
      // The step goes from the bubble toward the middle and may cross it: a bubble at 1 gives -2,
      // one at -1 gives 2, and one at exactly 0 gives -3.
      targetX = bx < 0 ? bx + kDodgeStep : bx - kDodgeStep;
      break;
    }
  }
  _wizardPos = {targetX, _wizardPos.y, _wizardPos.z};
  t.setPosition(Utilities::SmoothFollow(t.position(), _wizardPos, _velocity, smoothTime, engine().time().frameTime()));
}

// Needs a non-empty Projectiles, which onFrame checks. Time is added until it reaches the
// interval, and the call after that fires: with an interval of 1 and frames of 0.4 s it grows to
// 0.4, 0.8 and 1.2, then the fourth call shoots and starts again from 0.
void ArchetypeBoss::Shoot() {
  if (_intervalTime < ProjectileInterval) {
    _intervalTime += engine().time().frameTime();
    return;
  }
  _intervalTime = 0;
  const int index = Random::range(0, int(Projectiles.size()));
  const Vector3 at = transform().position();
  // Straight down is also what AtPlayer falls back to when there is no hero.
  Vector3 d{0, -1, 0};
  if (ShootMode == ShootModes::AtPlayer) {
    if (SceneObject* hero = _player.get()) {
      const Vector3 toHero = (hero->transform().position() - at).normalized();
      d = {toHero.x, toHero.y, 0};
    }
  } else if (ShootMode != ShootModes::Down && ShootMode != ShootModes::Random) {
    d = {-1, 0, 0};
  }
  const ObjectTemplate& shot = Projectiles[std::size_t(index)];
  // The timer has already been reset, so drawing an empty slot uses up this turn.
  if (!shot) return;
  SceneObject* made = engine().instantiate(shot, {at.x, at.y, 0}, Quaternion::identity());
  if (!made) return;
  Body* body = made->component<Body>();
  if (!body) {
    // A shot that cannot fly would hang where it was made.
    if (!_shotWarned) Log::warning("The boss's projectile \"" + shot.name() + "\" has no Body; it is not shot");
    _shotWarned = true;
    engine().destroy(made);
    return;
  }
  body->setVelocity({d.x * ProjectileSpeed, d.y * ProjectileSpeed, 0});
  if (ArchetypeMove* mover = made->component<ArchetypeMove>()) mover->KillsPlayer = true;
}

Routine ArchetypeBoss::Spawned() {
  // The level is looked up only after the wait, since it may be gone by then.
  co_await wait(BackgroundDelay);
  if (SceneObject* level = _parent.get())
    if (ArchetypeMove* scroll = level->component<ArchetypeMove>()) scroll->MoveEnabled = false;
}

void ArchetypeBoss::onOverlapBegin(Collider& other) {
  if (_wait) return;
  // The base handles contact with the hero. It leaves bubbles alone only if this object is tagged
  // "Boss"; without the tag, and with PlayerCanKill set, it would count and destroy the bubble
  // itself.
  ArchetypeMove::onOverlapBegin(other);
  SceneObject& bubble = other.object();
  if (!bubble.hasTag("Bubble")) return;
  // The bubble's strength is the hero's; without a hero there is nothing to count.
  Hero* hero = _playerScript.get();
  if (!hero) return;

  // Destruction takes effect at the end of the frame, so the collider is switched off now to keep
  // the bubble from touching anything else before then.
  if (SphereCollider* sphere = bubble.component<SphereCollider>()) sphere->setEnabled(false);
  Events& bus = Events::instance();
  bus.Raise(HitEvent(HitEvent::Type::Spawn, Ref<Collider>(&other), Ref<SceneObject>(&bubble)));
  if (!BossHitClips.empty()) {
    // The last clip is never picked, unless it is the only one.
    const int count = int(BossHitClips.size());
    const int index = count > 1 ? Random::range(0, count - 1) : 0;
    bus.Raise(SoundEvent::WithClip(BossHitClips[std::size_t(index)], SoundEvent::SoundType::SFX, false));
  }
  engine().destroy(&bubble);

  const float strength = float(hero->Strength);
  if (Image* fill = HealthFill.get()) {
    // Each unit of strength takes its share of the starting fill; the bar stops at empty.
    const float step = Health > 0 ? _startingHpWidth * strength / Health : _startingHpWidth;
    // With Health 2, a starting fill of 1 and strength 1, each hit takes 0.5 and the second
    // empties the bar.
    fill->fillAmount = std::max(0.f, fill->fillAmount - step);
  }
  _playerHits += strength;
  // The 0.1 margin absorbs small remainders: Health 2.05 with strength 1 leaves 0.05 after two
  // hits, which counts as defeated.
  if (Health - _playerHits <= 0.1f && !_defeated) {
    _defeated = true;
    startRoutine(DestroyWizard());
  }
}

Routine ArchetypeBoss::DestroyWizard() {
  if (_lifeLossRunning) co_await nextFrame();
  _lifeLossRunning = true;
  // Set before the first flash, so that onFrame holds the wizard still and his touch only bumps
  // the hero while he dies.
  GameConfig::GameOver = true;
  Events::instance().Raise(SoundEvent("", SoundEvent::SoundType::SFX, BossDeathClip, 1, 1, true));
  co_await RedBlink::Run(_sprite, kFlashes);
  Tween::scaleTo(object(), {.to = Vector3::zero(), .time = kShrinkTime});
  // Waits exactly as long as the tween runs, so he is removed once he has shrunk to nothing.
  co_await wait(kShrinkTime);
  // The object lasts until the end of the frame, and nothing below waits, so pointsWorth can still
  // be read. A wait added after this line would break that.
  engine().destroy(&object());
  _lifeLossRunning = false;
  Events::instance().Raise(ScoreEvent(pointsWorth));
  Events::instance().Raise(GameEndEvent(true, ""));
}

BW_COMPONENT(ArchetypeBoss) {
  d.base<ArchetypeMove>();
  d.enumValues<ArchetypeBoss::Movements>({{"AvoidPlayerPosition", ArchetypeBoss::Movements::AvoidPlayerPosition},
                                          {"Follow", ArchetypeBoss::Movements::Follow},
                                          {"DodgeProjectiles", ArchetypeBoss::Movements::DodgeProjectiles}});
  d.enumValues<ArchetypeBoss::ShootModes>({{"Down", ArchetypeBoss::ShootModes::Down},
                                           {"AtPlayer", ArchetypeBoss::ShootModes::AtPlayer},
                                           {"Random", ArchetypeBoss::ShootModes::Random}});
  d.field("Projectiles", &ArchetypeBoss::Projectiles);
  d.field("BossMusicClip", &ArchetypeBoss::BossMusicClip);
  d.field("BossDeathClip", &ArchetypeBoss::BossDeathClip);
  d.field("BossHitClips", &ArchetypeBoss::BossHitClips);
  d.field("BackgroundDelay", &ArchetypeBoss::BackgroundDelay).range(0, 3600);
  d.field("MovementType", &ArchetypeBoss::MovementType);
  // Zero is allowed: the first bubble that counts then empties the bar and defeats him.
  d.field("Health", &ArchetypeBoss::Health).range(0, 1000000);
  d.field("SmoothTime", &ArchetypeBoss::SmoothTime).range(0, 60);
  // At zero he shoots on every frame after taking over.
  d.field("ProjectileInterval", &ArchetypeBoss::ProjectileInterval).range(0, 3600);
  d.field("ProjectileSpeed", &ArchetypeBoss::ProjectileSpeed).range(0, 1000);
  d.field("ShootMode", &ArchetypeBoss::ShootMode);
}

}  // namespace bw
