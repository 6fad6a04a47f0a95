#pragma once

#include <memory>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "platform/math/Vector3.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class AudioClip;
class Image;
class SpriteRenderer;

// The chapter's boss wizard. It comes down with the level; well inside the screen it takes over:
// its music starts, it lets go of the level, the scrolling stops a little later, and it moves
// sideways against the hero, shoots, and loses health to bubbles on its bar. Out of health it
// flashes, shrinks away, and the level is won.
class ArchetypeBoss : public ArchetypeMove {
 public:
  // Where the wizard heads sideways.
  enum class Movements { AvoidPlayerPosition = 0, Follow = 1, DodgeProjectiles = 2 };
  // Which way its shots fly; Random shoots straight down as well.
  enum class ShootModes { Down = 0, AtPlayer = 1, Random = 2 };

  // Projectile kinds, one picked at random per shot: each with a Body, and an ArchetypeMove to hurt.
  std::vector<ObjectTemplate> Projectiles;
  std::shared_ptr<AudioClip> BossMusicClip;
  std::shared_ptr<AudioClip> BossDeathClip;
  std::vector<std::shared_ptr<AudioClip>> BossHitClips;
  // Seconds from taking over until the level stops scrolling.
  int BackgroundDelay = 0;
  Movements MovementType = Movements::AvoidPlayerPosition;
  // Bubble strength that defeats the wizard.
  float Health = 2;
  // Seconds; the base of the sideways smoothing, scaled by the movement type.
  float SmoothTime = 0.1f;
  // Seconds between shots.
  float ProjectileInterval = 0;
  // World units per second.
  float ProjectileSpeed = 5;
  ShootModes ShootMode = ShootModes::Down;

  // The health bar's filled image, "Canvas/HP BG/HP" below the wizard.
  Ref<Image> HealthFill;

 protected:
  void onCreate() override;
  void onFrame() override;
  void onOverlapBegin(Collider& other) override;

 private:
  friend struct ArchetypeBossProbe;

  // One frame of sideways movement.
  void BossMove();
  void Shoot();
  // The level stops scrolling BackgroundDelay seconds after the wizard takes over.
  Routine Spawned();
  // Flashes, shrinks, and ends the level won.
  Routine DestroyWizard();

  // The scrolling level root, tagged "Parent".
  Ref<SceneObject> _parent;
  float _startingHpWidth = 0;
  float _playerHits = 0;
  float _playerPos = 0;
  Vector3 _wizardPos{};
  Vector3 _velocity{};
  float _intervalTime = 0;
  // Not taken over yet: bubbles and contacts pass.
  bool _wait = true;
  bool _musicPlayed = false;
  bool _lifeLossRunning = false;
  // The defeat has begun: later bubbles still pop on the wizard but begin nothing more, so the
  // level is won and scored once.
  bool _defeated = false;
  Ref<SpriteRenderer> _sprite;
  // Content problems are reported once, not every shot.
  bool _shotWarned = false;
};

}  // namespace bw
