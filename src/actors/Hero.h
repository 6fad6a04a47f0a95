#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace bw {

class AudioClip;

// The hero as the play field sees it: what its bubbles count for, the sounds actors play on its
// behalf, the flags of a hit and the start of one, and the spell meters' step count the HUD reads.
// Actors and the HUD know the hero only through this; its behaviour (ArchetypePlayer, with its
// movement, firing and power-ups) stands above them and fills these in.
class Hero : public Behaviour {
 public:
  // Spell juice steps that fill a spell meter.
  int SpellStepCount = 0;
  // Sounds other actors play on the hero's behalf.
  std::vector<std::shared_ptr<AudioClip>> BubblePopSounds;
  std::vector<std::shared_ptr<AudioClip>> VillagerHitSounds;
  std::shared_ptr<AudioClip> UnhypnotizeSound;
  std::shared_ptr<AudioClip> ObstacleSound;

  // Hits one bubble counts for.
  int Strength = 0;
  // A fatal hit happened: no more moving or firing.
  bool Killed = false;
  bool WonGame = false;
  // A hit sequence is running; actors leave the hero alone meanwhile.
  bool LifeLossRunning = false;

  // Holds at least one power-up level, which a harmful contact takes instead of the hero's life.
  virtual bool PoweredUp() const = 0;
  // Harmful contact: a fatal one (killed) names the actor that did it.
  virtual void BeginPlayerHit(bool killed, std::string killerName) = 0;
};

}  // namespace bw
