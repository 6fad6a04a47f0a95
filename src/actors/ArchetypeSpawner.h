#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class Camera;
class SceneObject;
class Sprite;

// One entry of a spawner's list.
struct SpawnerPrefab {
  ObjectTemplate Prefab;
  // Made at the spawner's place inside the spawner's parent, so it rides along with the level.
  bool UseSpawnerParent = false;
  // Seconds after this entry's spawn before a repeating spawner makes the next one.
  float DelayBeforeNext = 0;
};

// Places actors from templates once it reaches the top of the screen: one template after a delay,
// or cycle after cycle through its list. When done it shows its after-spawn picture or goes away.
// It tells the level at once how many villagers it is going to bring, so the end screen counts
// against the real total.
class ArchetypeSpawner : public Behaviour {
 public:
  std::vector<SpawnerPrefab> SpawnedObjects;
  // Shown when the spawner is done; without one the spawner removes itself.
  std::shared_ptr<Sprite> SpriteAfterSpawn;
  // Off: after each spawn the spawner lets go of the scrolling level and holds its place on screen.
  bool MoveAfterSpawn = true;
  bool SpawnRepeating = false;
  // Completed cycles after which a repeating spawner is done.
  int SpawnRepeatCount = 0;
  // Seconds from reaching the top of the screen to the first spawn.
  float SpawnDelay = 0;

  // How many villagers this spawner's sequence creates, entry by entry: a repeating spawner runs
  // its list SpawnRepeatCount times and then makes the first entry once more.
  int PlannedVillagers() const;

 protected:
  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  friend struct ArchetypeSpawnerProbe;

  void Spawn();
  Routine DelayedSpawn();
  // Times the sequence creates entry `index`.
  int TimesSpawned(std::size_t index) const;

  // Still watching for the top of the screen.
  bool _wait = true;
  // The entry spawned last; -1 before the first spawn of a cycle.
  int _prefabIndex = -1;
  float _spawnWaitTime = 0;
  // Cycles completed.
  int _spawnCount = 0;
  Ref<SceneObject> _spawnObject;
  bool _spriteReplaced = false;
  Ref<Camera> MainCamera;
  // Villagers counted into the level's total and not made yet; given back if the spawner goes
  // before making them.
  int _villagersLeft = 0;
};

}  // namespace bw
