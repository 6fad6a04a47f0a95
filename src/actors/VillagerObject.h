#pragma once

#include <memory>
#include <vector>

#include "actors/ArchetypeMove.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class Camera;
class Collider;
class ParticleSystem;
class Particles;
class Sprite;
class SpriteRenderer;

// A hypnotised villager. Each bubble's strength counts toward its HitPoints and steps its picture
// from dazed toward awake; the bubble that frees it scores, counts the villager as saved, drops
// spell juice and sends it walking off the screen. Bubbles fly on through a villager, and touching
// the hero does nothing to either.
class VillagerObject : public ArchetypeMove {
 public:
  // Set by a spawner on the villagers it places: they are counted in the level's total already.
  bool Spawned = false;
  // Walk-off speed, world units per second.
  int ExitSpeed = 1;

  // The picture set shown, from hypnotised (first) to freed (last).
  const std::vector<std::shared_ptr<Sprite>>& spriteFrames() const { return _spriteFrames; }

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onOverlapBegin(Collider& other) override;

 private:
  friend struct VillagerProbe;

  // The freeing sequence: the sparkles go, and after this frame the juice drops and the walk-off
  // starts.
  Routine RemoveVillager();
  void CompleteWalkOff();
  // Picks one of the picture sets, on the first frame or at the first bubble if that comes sooner.
  void ChoosePictures();
  void SetParticleRate();
  void ShowFrame(std::size_t index);

  Ref<Camera> _mainCamera;
  Ref<SpriteRenderer> _villagerRenderer;
  std::vector<std::shared_ptr<Sprite>> _spriteFrames;
  // Frames per hit point.
  int _frame = 0;
  bool _particleReady = false;
  Ref<Particles> _particles;
  Ref<ParticleSystem> _particleSystem;
  // The size the sparkles lose with each hit.
  float _rate = 0;
  Vector3 _toPosition{};
  bool _framesWarned = false;
  bool _picturesChosen = false;
};

}  // namespace bw
