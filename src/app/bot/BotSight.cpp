#include "app/bot/BotSight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/ArchetypeMove.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace bw {

namespace {

// What a thing without an outline of its own is taken to measure.
constexpr float kDefaultRadius = 0.5f;
// Bubbles rise 15 world units a second: a quarter unit a frame at 60 frames a second.
constexpr float kDefaultBubbleStep = 0.25f;

std::uint64_t keyOf(const SceneObject& o) { return Ref<const SceneObject>(&o).key(); }

bool shown(const SceneObject* o) { return o != nullptr && o->isActiveInTree() && !o->isDestroying(); }

// The outline a thing touches with, in world units, and where its middle is.
bool outline(const SceneObject& o, Vector3& centre, float& radius) {
  const Collider* c = o.component<Collider>();
  if (c == nullptr || !c->enabled()) return false;
  const Vector3 scale = o.transform().worldScale();
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  const Vector3 offset = c->center();
  centre = o.transform().position() + Vector3{offset.x * sx, offset.y * sy, 0};
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
    radius = sphere->radius() * std::max(sx, sy);
  } else if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
    radius = 0.5f * std::max(box->size().x * sx, box->size().y * sy);
  } else {
    radius = kDefaultRadius;
  }
  return true;
}

// Spell juice shows its glow and the picture of its spell, whatever the template calls itself.
bool looksLikeJuice(const SceneObject& o) {
  bool glow = false, spell = false;
  for (const auto& child : o.children()) {
    const std::string& n = child->name();
    if (n == "Glow") glow = true;
    if (n == "SpeedShoot" || n == "ScatterShoot" || n == "BigShoot") spell = true;
  }
  return glow && spell;
}

bool hudPartShown(const SceneObject* hud, const char* path) {
  if (hud == nullptr) return false;
  const SceneObject* part = hud->findChild(path);
  if (!shown(part)) return false;
  const auto* group = part->component<CanvasGroup>();
  return group == nullptr || group->alpha > 0.01f;
}

}  // namespace

Sight BotSight::look(Engine& engine, const Camera& camera) {
  ++look_;
  Sight sight;
  const Vector3 low = camera.viewportToWorld({0, 0, 10});
  const Vector3 high = camera.viewportToWorld({1, 1, 10});
  sight.left = low.x;
  sight.bottom = low.y;
  sight.right = high.x;
  sight.top = high.y;

  // Game time: a frame the game stood still for (slow motion, the pause) keeps the last step.
  if (engine.time().frameTime() > 0) frameTime_ = engine.time().frameTime();
  sight.frameTime = frameTime_;
  now_ = engine.time().time();

  const SceneObject* hud = engine.find("GameUI");
  sight.overlay = hudPartShown(hud, "SlowMoWrap");
  sight.pauseMenu = hudPartShown(hud, "PauseUI");
  sight.endScreen = hudPartShown(hud, "GameEndUI");

  // Motion is only told while things move; the hero is found first so that the rest is judged by
  // the same frame.
  const SceneObject* hero = engine.findWithTag("Player");
  if (shown(hero)) {
    sight.hero = true;
    Vector3 centre;
    float radius = kDefaultRadius;
    if (!outline(*hero, centre, radius)) centre = hero->transform().position();
    sight.heroPosition = centre;
    sight.heroRadius = radius;
  }
  const bool running = sight.running();
  if (sight.hero) sight.heroVelocity = follow(keyOf(*hero), sight.heroPosition, running);

  float bubbleStep = 0;
  engine.visitAll(false, [&](const SceneObject& o) {
    if (o.isDestroying()) return true;
    if (o.hasTag("Bubble")) {
      Vector3 centre;
      float radius = 0;
      if (outline(o, centre, radius)) sight.bubbleRadius = std::max(sight.bubbleRadius, radius);
      const Vector3 v = follow(keyOf(o), o.transform().position(), running);
      bubbleStep = std::max(bubbleStep, v.y);
      return true;
    }
    classify(o, sight, running);
    return true;
  });
  if (bubbleStep > 0) bubbleStep_ = bubbleStep;
  sight.bubbleStep = bubbleStep_ > 0 ? bubbleStep_ : kDefaultBubbleStep;
  if (sight.bubbleRadius <= 0) sight.bubbleRadius = 0.3f;

  // Tracks of things gone from the screen are dropped.
  for (auto it = tracks_.begin(); it != tracks_.end();)
    it = it->second.lastSeen == look_ ? std::next(it) : tracks_.erase(it);
  return sight;
}

void BotSight::classify(const SceneObject& o, Sight& sight, bool running) {
  if (o.hasTag("Player") || o.hasTag("Parent")) return;
  const auto* actor = o.component<ArchetypeMove>();
  SeenThing t;
  if (o.hasTag("Villager")) {
    // A freed villager shows it (its last picture, walking off): nothing more to do for it.
    if (actor != nullptr && actor->IsDestroyed) return;
    t.kind = SeenThing::Kind::Villager;
  } else if (o.hasTag("Boss")) {
    t.kind = SeenThing::Kind::Boss;
  } else if (o.hasTag("Fly") || o.hasTag("ScorpionSnake")) {
    t.kind = SeenThing::Kind::Enemy;
  } else if (looksLikeJuice(o)) {
    t.kind = SeenThing::Kind::Juice;
  } else if (actor != nullptr && actor->KillsPlayer) {
    // Thorns and rocks look the part; what bubbles pop looks like a creature.
    t.kind = actor->PlayerCanKill ? SeenThing::Kind::Enemy : SeenThing::Kind::Obstacle;
    if (o.component<Body>() != nullptr) t.kind = SeenThing::Kind::Projectile;
  } else if (o.component<Body>() != nullptr) {
    t.kind = SeenThing::Kind::Projectile;
  } else {
    return;
  }
  Vector3 centre;
  float radius = kDefaultRadius;
  if (!outline(o, centre, radius)) {
    // Without an outline nothing touches it: only what bubbles aim at is worth seeing.
    if (t.kind != SeenThing::Kind::Villager && t.kind != SeenThing::Kind::Boss) return;
    centre = o.transform().position();
  }
  t.position = centre;
  t.radius = radius;
  t.velocity = follow(keyOf(o), centre, running);
  sight.things.push_back(t);
}

Vector3 BotSight::follow(std::uint64_t key, Vector3 position, bool running) {
  Track& track = tracks_[key];
  track.lastSeen = look_;
  // A thing is seen to move only as the game clock moves: looks at one instant add nothing.
  const bool moved = track.times.empty() || now_ > track.times.back();
  if ((running && moved) || track.positions.empty()) {
    if (int(track.positions.size()) == kTrackLength) {
      track.positions.erase(track.positions.begin());
      track.times.erase(track.times.begin());
    }
    track.positions.push_back(position);
    track.times.push_back(now_);
  }
  const auto& p = track.positions;
  if (p.size() < 2) return Vector3::zero();
  const double elapsed = track.times.back() - track.times.front();
  if (!(elapsed > 0)) return Vector3::zero();
  return (p.back() - p.front()) * float(double(frameTime_) / elapsed);
}

}  // namespace bw
