#include "actors/ArchetypeSpawner.h"

#include "actors/VillagerObject.h"

#include <string>

#include "core/GameConfig.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// Viewport y of the top edge, where a spawner starts, and of the depth far below the screen at
// which a spawner that has just spawned goes away.
constexpr float kTopEdge = 1.f;
constexpr float kFarBelow = -1.2f;

// Whether the template's own object is a villager; asked of the template, which need not make a
// copy for it: the entries themselves are made only when their turn comes.
bool MakesVillager(const ObjectTemplate& prefab) { return prefab && prefab.tag() == "Villager"; }

}  // namespace

int ArchetypeSpawner::TimesSpawned(std::size_t index) const {
  if (!SpawnRepeating || SpawnRepeatCount < 1) return index == 0 ? 1 : 0;
  return index == 0 ? SpawnRepeatCount + 1 : SpawnRepeatCount;
}

int ArchetypeSpawner::PlannedVillagers() const {
  int planned = 0;
  for (std::size_t i = 0; i < SpawnedObjects.size(); ++i)
    if (MakesVillager(SpawnedObjects[i].Prefab)) planned += TimesSpawned(i);
  return planned;
}

void ArchetypeSpawner::onCreate() {
  MainCamera = Camera::mainCamera();
  SceneObject& self = object();
  SpriteRenderer* renderer = self.component<SpriteRenderer>();
  if (SpriteAfterSpawn && !renderer) {
    self.addComponent<SpriteRenderer>();
  } else {
    if (!renderer) renderer = &self.addComponent<SpriteRenderer>();
    renderer->drawMode = DrawMode::Simple;
    renderer->material = engine().resources().loadMaterial("SpriteDefaultMaterial");
  }
  _villagersLeft = PlannedVillagers();
  GameConfig::Multiplier += _villagersLeft;
}

void ArchetypeSpawner::onDestroy() {
  // A spawner taken away before its sequence is over (far below the screen, or with its parent)
  // never makes the rest of its villagers, so they leave the level's total again. A level that
  // is over keeps the total its end screen counts against.
  if (!GameConfig::GameOver) GameConfig::Multiplier -= _villagersLeft;
  _villagersLeft = 0;
}

void ArchetypeSpawner::onFrame() {
  // A spawner that shows its after-spawn picture is done, repeating or not.
  if (!_wait || _spriteReplaced) return;
  if (GameConfig::GamePaused || GameConfig::GameOver) return;
  Camera* camera = MainCamera.get();
  if (!camera) {
    MainCamera = Camera::mainCamera();
    camera = MainCamera.get();
    if (!camera) return;
  }
  if (!(camera->worldToViewport(transform().position()).y < kTopEdge)) return;

  if (!SpawnRepeating) {
    _wait = false;
    startRoutine(DelayedSpawn());
    return;
  }

  _spawnWaitTime += engine().time().frameTime();
  const bool started = _prefabIndex >= 0 && _prefabIndex < int(SpawnedObjects.size());
  const float needed = started ? SpawnedObjects[std::size_t(_prefabIndex)].DelayBeforeNext : SpawnDelay;
  if (_spawnWaitTime < needed) return;
  if (_prefabIndex == int(SpawnedObjects.size()) - 1) {
    _prefabIndex = -1;
    ++_spawnCount;
  }
  _spawnWaitTime = 0;
  Spawn();
}

Routine ArchetypeSpawner::DelayedSpawn() {
  co_await wait(SpawnDelay);
  Spawn();
}

void ArchetypeSpawner::Spawn() {
  SceneObject& self = object();
  if (SpawnedObjects.empty()) {
    Log::warning("No prefabs to spawn from " + self.name() + "!!");
    // Said once: the spawner neither spawns nor finishes, and watches no more.
    _wait = false;
    return;
  }
  if (_prefabIndex < int(SpawnedObjects.size()) - 1) ++_prefabIndex;
  const SpawnerPrefab& e = SpawnedObjects[std::size_t(_prefabIndex)];
  if (!e.Prefab) return;

  std::unique_ptr<SceneObject> tree = e.Prefab.build();
  if (!tree) {
    Log::warning("Template \"" + e.Prefab.name() + "\" could not be built");
    return;
  }
  // The template keeps its own rotation; only the place is the spawner's.
  tree->transform().setLocalPosition(e.UseSpawnerParent ? transform().localPosition() : transform().position());
  const bool villager = tree->hasTag("Villager");
  // Marked before it joins the scene, long before the first frame in which a villager counts itself.
  if (VillagerObject* v = villager ? tree->component<VillagerObject>() : nullptr) v->Spawned = true;
  SceneObject& made = engine().adopt(std::move(tree));
  _spawnObject = Ref<SceneObject>(&made);
  if (villager && _villagersLeft > 0) --_villagersLeft;
  made.setActive(true);

  Camera* camera = MainCamera.get();
  if (camera && camera->worldToViewport(transform().position()).y < kFarBelow) engine().destroy(&self);

  if (MoveAfterSpawn) {
    if (e.UseSpawnerParent) made.setParent(self.parent(), false);
  } else if (camera) {
    const Vector3 p = camera->transform().worldToLocal(transform().position());
    self.setParent(nullptr, true);
    transform().setPosition({p.x, p.y, 0});
  }

  if (SpawnRepeating && _spawnCount < SpawnRepeatCount) return;
  if (SpriteAfterSpawn) {
    if (SpriteRenderer* renderer = self.component<SpriteRenderer>()) renderer->sprite = SpriteAfterSpawn;
    _spriteReplaced = true;
  } else {
    engine().destroy(&self);
  }
}

BW_RECORD(SpawnerPrefab) {
  d.field("Prefab", &SpawnerPrefab::Prefab);
  d.field("UseSpawnerParent", &SpawnerPrefab::UseSpawnerParent);
  d.field("DelayBeforeNext", &SpawnerPrefab::DelayBeforeNext).range(0, 3600);
}

BW_COMPONENT(ArchetypeSpawner) {
  d.base<Behaviour>();
  d.field("SpawnedObjects", &ArchetypeSpawner::SpawnedObjects);
  d.field("SpriteAfterSpawn", &ArchetypeSpawner::SpriteAfterSpawn);
  d.field("MoveAfterSpawn", &ArchetypeSpawner::MoveAfterSpawn);
  d.field("SpawnRepeating", &ArchetypeSpawner::SpawnRepeating);
  d.field("SpawnRepeatCount", &ArchetypeSpawner::SpawnRepeatCount).range(0, 10000);
  d.field("SpawnDelay", &ArchetypeSpawner::SpawnDelay).range(0, 3600);
}

}  // namespace bw
