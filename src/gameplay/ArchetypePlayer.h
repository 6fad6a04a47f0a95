#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/Hero.h"
#include "core/Spells.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class Animator;
class AudioClip;
class Camera;
class GameEndEvent;
class GameManager;
class PowerUpUnderlay;
class ScoreEvent;
class SpellEvent;
class SpriteRenderer;

// The hero, on the object tagged "Player": it hovers a little above the player's finger, eased
// after it by a critically damped spring and kept on the screen, and fires bubbles upward at a
// steady cadence for as long as play runs. Power-up levels change the cadence, fan the shots out
// and make the bubbles bigger and stronger. What actors and the HUD read of it (strength, sounds,
// hit flags, the spell step count) is declared in Hero.
class ArchetypePlayer : public Hero {
 public:
  // Depth the hero keeps, in front of everything it shoots at.
  static constexpr float kHeroZ = -0.5f;
  // Bubble scale without power-ups.
  static constexpr Vector3 kBubbleDefaultScale{0.12f, 0.12f, 0.22f};

  // Seconds the follow movement takes to catch up, roughly.
  float SmoothTime = 0.1f;
  // World units per second.
  float BubbleSpeed = 15.f;
  // What is fired: a bubble with an ArchetypeProjectile, a Body and the tag "Bubble".
  ObjectTemplate Bubble;
  int BubbleInitialStrength = 1;
  // Strength added per big-shot level.
  int BubbleStrengthIncrease = 1;
  // Each speed-shot level divides the shot interval by this.
  float BubbleSpeedIncrease = 2.f;
  // Bubble x and y scale added per big-shot level.
  float BubbleSizeIncrease = 0.1f;
  // World units per second of the fall after a fatal hit.
  float DieSpeed = 15.f;
  // Music for a lost and a won level end.
  std::shared_ptr<AudioClip> DeathClip;
  std::shared_ptr<AudioClip> WinClip;

  // The spell of the last spell event handled.
  Spells SpellsType = Spells::None;
  bool PoweredUp() const override { return _powerUpState > 0; }
  // Power-up levels held of one spell.
  int levelsOf(Spells spell) const;

  // Appends the 2n + 1 horizontal components of a fan of shots: n/(n+1) steps out to one side,
  // straight up in the middle, the same steps to the other side (against a vertical of 1).
  void ScatterDirs(float n);
  // Drops every power-up level: the shot interval, bubble strength and level counters go back.
  void ResetLevel();

  // Listeners on the event bus, registered while the hero is enabled.
  void OnScoreEvent(const ScoreEvent& e);
  void OnSpellEvent(const SpellEvent& e);
  void OnDeathEvent(const GameEndEvent& e);

  // Shows the spell-activated banner for a full spell meter.
  void SpellComplete(Spells spell);
  void BeginPlayerHit(bool killed, std::string killerName) override;
  // The hit sequence: a ring goes at once unless the hit is fatal, the hero blinks red four times
  // (0.8 s), then PlayerLifeLoss runs.
  Routine PlayerHit(bool killed, std::string killerName);
  // Loses one power-up level, or (die) stops the hero, lets it fall out of view and ends the level
  // one second later.
  Routine PlayerLifeLoss(bool die, std::string killerName);



 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onFrame() override;

 private:
  friend struct ArchetypePlayerProbe;

  void AddListeners();
  void RemoveListeners();
  void Fire();
  void FireBubble(Vector3 at, Vector3 velocity);
  Camera* MainCamera();
  // The spell a hit takes a level from: the latest one while it has a level, else another held.
  Spells SpellToLose() const;

  Ref<Camera> _mainCamera;
  Vector3 _velocity{};
  // Seconds gathered toward the next shot.
  float _intervalTime = 0;
  bool _scatterShootOn = false;
  // Levels held of each power-up, and of all of them together.
  int _scatterShoot = 0;
  int _speedShoot = 0;
  int _bigShoot = 0;
  int _powerUpState = 0;
  Vector3 _bubbleScale = kBubbleDefaultScale;
  Vector3 _bubbleDefault = kBubbleDefaultScale;
  std::vector<float> _dirs;
  Ref<Animator> _playerAnimator;
  Ref<SpriteRenderer> _sprite;
  Ref<PowerUpUnderlay> _underlay;
  // The level's game manager on the main camera's object; its sound player plays the level end.
  Ref<GameManager> _gameManager;
  // The level end was handled: a later end record (a win during the fatal fall) changes nothing.
  bool _levelEnded = false;
  // Content problems are reported once, not every frame or every shot.
  bool _cameraWarned = false;
  bool _bubbleWarned = false;
};

}  // namespace bw
