#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"

namespace bw {

namespace {

enum Flag : std::uint8_t {
  kStarted = 1 << 0,
  kStopped = 1 << 1,  // stopped or completed; the entry goes at the end of the pass
  kFresh = 1 << 2,    // started during this frame, before the advance
  kLocal = 1 << 3,
  kFromGiven = 1 << 4,
  kHasRest = 1 << 5,
  kBegunNow = 1 << 6,  // started in this pass's first sweep; its clock is up to date
};

// Frame times add up with rounding errors; a tween this close to its end has reached it.
constexpr float kEpsilon = 1e-5f;

int conflictGroup(TweenKind kind) {
  switch (kind) {
    case TweenKind::Move:
      return 0;
    case TweenKind::Scale:
      return 1;
    case TweenKind::Rotate:
    case TweenKind::RotateBy:
      return 2;
    case TweenKind::PunchRotation:
      return 3;
    case TweenKind::PunchScale:
      return 4;
    case TweenKind::Value:
      return -1;
  }
  return -1;
}

float shortestTurn(float degrees) {
  float a = std::fmod(degrees, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

Vector3 eulerOf(const Transform& tr, bool local) { return local ? tr.localRotationDegrees() : tr.rotationDegrees(); }

void setRotation(Transform& tr, bool local, Quaternion q) {
  if (local) {
    tr.setLocalRotation(q);
  } else {
    tr.setRotation(q);
  }
}

std::uint64_t keyOf(const SceneObject& o) { return (std::uint64_t(o.handleSlot()) << 32) | o.handleGeneration(); }

template <class Fn>
void guardedCall(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string("tween ") + what + " failed: " + e.what());
  } catch (...) {
    Log::error(std::string("tween ") + what + " failed");
  }
}

}  // namespace

Tweens::Tweens(const Time& time) : time_(time) {}

Tweens::~Tweens() = default;

TweenId Tweens::start(SceneObject& target, Plan plan) {
  Entry e;
  e.target = Ref<SceneObject>(&target);
  e.id = nextId_++;
  e.kind = plan.kind;
  e.ease = plan.ease;
  e.loop = plan.loop;
  e.duration = std::max(0.f, plan.time);
  e.clock = -std::max(0.f, plan.delay);
  e.from = plan.from;
  e.to = plan.to;
  e.rest = plan.rest;
  if (plan.local) e.flags |= kLocal;
  if (plan.fromGiven) e.flags |= kFromGiven;
  if (plan.hasRest) e.flags |= kHasRest;
  // Started in a frame whose advance is still to come: that frame's time had passed before the
  // call, so the tween's first advance counts none of it.
  if (time_.frameCount() != lastAdvancedFrame_) e.flags |= kFresh;
  if (!plan.name.empty() || plan.onComplete || plan.onUpdate)
    e.extra =
        std::make_unique<Extra>(Extra{std::move(plan.name), std::move(plan.onComplete), std::move(plan.onUpdate)});
  entries_.push_back(std::move(e));
  ++waiting_;
  return TweenId{entries_.back().id};
}

void Tweens::stop(TweenId id) {
  if (Entry* e = find(id.value)) markStopped(*e);
}

void Tweens::stopAll(const SceneObject& target) {
  const std::uint64_t key = keyOf(target);
  for (Entry& e : entries_)
    if (e.target.key() == key) markStopped(e);
}

void Tweens::stopNamed(const SceneObject& target, std::string_view name) {
  const std::uint64_t key = keyOf(target);
  for (Entry& e : entries_)
    if (e.target.key() == key && e.extra && e.extra->name == name) markStopped(e);
}

bool Tweens::isRunning(TweenId id) const {
  const Entry* e = find(id.value);
  return e && !(e->flags & kStopped) && e->target.alive();
}

bool Tweens::isTweening(const SceneObject& target) const {
  const std::uint64_t key = keyOf(target);
  return std::any_of(entries_.begin(), entries_.end(),
                     [key](const Entry& e) { return e.target.key() == key && !(e.flags & kStopped); });
}

void Tweens::advance() {
  if (advancing_) return;
  advancing_ = true;
  lastAdvancedFrame_ = time_.frameCount();
  const float dt = time_.frameTime();
  // Tweens started by callbacks are appended behind `n` and wait for the next advance; nothing is
  // removed until the pass is over, so indices stay valid.
  const std::size_t n = entries_.size();
  // Tweens whose delay runs out start first, so that a tween they replace does not take one more
  // step in this pass.
  if (waiting_ > 0)
    for (std::size_t i = 0; i < n; ++i) startIfDue(i, dt);
  for (std::size_t i = 0; i < n; ++i) step(i, dt);
  advancing_ = false;
  compact();
}

void Tweens::startIfDue(std::size_t index, float dt) {
  Entry& e = entries_[index];
  if (e.flags & (kStarted | kStopped)) return;
  SceneObject* target = e.target.get();
  if (!target) {
    markStopped(e);
    return;
  }
  if (!target->isActiveInTree()) return;
  e.clock += (e.flags & kFresh) ? 0.f : dt;
  if (e.clock < -kEpsilon) return;
  e.clock = std::max(e.clock, 0.f);
  begin(e, *target);
  e.flags |= kBegunNow;
}

void Tweens::step(std::size_t index, float dt) {
  Entry& e = entries_[index];
  if (e.flags & kStopped) return;
  if (e.flags & kFresh) {
    e.flags &= ~kFresh;
    dt = 0;
  }
  // Still waiting: the first sweep has counted its delay down.
  if (!(e.flags & kStarted)) return;
  SceneObject* target = e.target.get();
  if (!target) {
    markStopped(e);
    return;
  }
  if (e.flags & kBegunNow) {
    e.flags &= ~kBegunNow;
    dt = 0;
  }
  if (!target->isActiveInTree()) return;
  e.clock += dt;

  if (e.duration <= 0.f) {
    finish(index, *target);
    return;
  }

  float progress = 0;
  switch (e.loop) {
    case TweenLoop::None:
      if (e.clock >= e.duration - kEpsilon) {
        finish(index, *target);
        return;
      }
      progress = e.clock / e.duration;
      break;
    case TweenLoop::Loop:
      if (e.clock >= e.duration) e.clock = std::fmod(e.clock, e.duration);
      progress = e.clock / e.duration;
      break;
    case TweenLoop::PingPong:
      if (e.clock >= 2.f * e.duration) e.clock = std::fmod(e.clock, 2.f * e.duration);
      progress = e.clock <= e.duration ? e.clock / e.duration : 2.f - e.clock / e.duration;
      break;
  }
  // May run an update callback, which may append entries: `e` is not touched after this.
  apply(e, *target, progress);
}

void Tweens::begin(Entry& e, SceneObject& target) {
  e.flags |= kStarted;
  --waiting_;
  if (int group = conflictGroup(e.kind); group >= 0) {
    std::uint64_t& slot = running_[e.target.key()][std::size_t(group)];
    if (Entry* old = find(slot); old && !(old->flags & kStopped)) {
      // A punch cut short leaves the object mid-swing; the new one settles where the old would have.
      if (old->kind == e.kind && e.kind == TweenKind::PunchRotation && (old->flags & kHasRest)) {
        e.rest = old->rest;
        e.flags |= kHasRest;
      } else if (old->kind == e.kind && e.kind == TweenKind::PunchScale && (old->flags & kFromGiven)) {
        e.from = old->from;
        e.flags |= kFromGiven;
      }
      markStopped(*old);
    }
    slot = e.id;
  }

  Transform& tr = target.transform();
  const bool local = e.flags & kLocal;
  const bool fromGiven = e.flags & kFromGiven;
  switch (e.kind) {
    case TweenKind::Move:
      if (!fromGiven) e.from = local ? tr.localPosition() : tr.position();
      break;
    case TweenKind::Scale:
      if (!fromGiven) e.from = tr.localScale();
      break;
    case TweenKind::Rotate:
      // The current angles are only known modulo 360, so a rotation to an angle takes the short way.
      if (!fromGiven) {
        e.from = eulerOf(tr, local);
        const Vector3 d = e.to - e.from;
        e.to = e.from + Vector3{shortestTurn(d.x), shortestTurn(d.y), shortestTurn(d.z)};
      }
      break;
    case TweenKind::RotateBy:
      // The whole amount, so that a turn of 720 degrees spins twice.
      e.from = eulerOf(tr, local);
      e.to = e.from + e.to;
      break;
    case TweenKind::PunchRotation:
      if (!(e.flags & kHasRest)) {
        e.rest = local ? tr.localRotation() : tr.rotation();
        e.flags |= kHasRest;
      }
      break;
    case TweenKind::PunchScale:
      if (!(e.flags & kFromGiven)) {
        e.from = tr.localScale();
        e.flags |= kFromGiven;
      }
      break;
    case TweenKind::Value:
      break;
  }
}

void Tweens::apply(Entry& e, SceneObject& target, float progress) {
  Transform& tr = target.transform();
  const bool local = e.flags & kLocal;
  switch (e.kind) {
    case TweenKind::Move: {
      const Vector3 p = Vector3::lerp(e.from, e.to, easeProgress(e.ease, progress));
      if (local) {
        tr.setLocalPosition(p);
      } else {
        tr.setPosition(p);
      }
      break;
    }
    case TweenKind::Scale:
      tr.setLocalScale(Vector3::lerp(e.from, e.to, easeProgress(e.ease, progress)));
      break;
    case TweenKind::Rotate:
    case TweenKind::RotateBy:
      setRotation(tr, local, Quaternion::fromDegrees(Vector3::lerp(e.from, e.to, easeProgress(e.ease, progress))));
      break;
    case TweenKind::PunchRotation:
      setRotation(tr, local, e.rest * Quaternion::fromDegrees(e.to * punchProgress(progress)));
      break;
    case TweenKind::PunchScale:
      tr.setLocalScale(e.from + e.to * punchProgress(progress));
      break;
    case TweenKind::Value:
      runUpdate(e.extra.get(), e.from.x + (e.to.x - e.from.x) * easeProgress(e.ease, progress));
      break;
  }
}

void Tweens::finish(std::size_t index, SceneObject& target) {
  Entry& e = entries_[index];
  markStopped(e);
  Transform& tr = target.transform();
  const bool local = e.flags & kLocal;
  switch (e.kind) {
    case TweenKind::Move:
      if (local) {
        tr.setLocalPosition(e.to);
      } else {
        tr.setPosition(e.to);
      }
      break;
    case TweenKind::Scale:
      tr.setLocalScale(e.to);
      break;
    case TweenKind::Rotate:
    case TweenKind::RotateBy:
      setRotation(tr, local, (e.flags & kHasRest) ? e.rest : Quaternion::fromDegrees(e.to));
      break;
    case TweenKind::PunchRotation:
      setRotation(tr, local, e.rest);
      break;
    case TweenKind::PunchScale:
      tr.setLocalScale(e.from);
      break;
    case TweenKind::Value:
      break;
  }
  // The extra data stays put until the pass is over, even if the callbacks append entries.
  Extra* extra = e.extra.get();
  if (!extra) return;
  if (e.kind == TweenKind::Value) runUpdate(extra, e.to.x);
  if (extra->onComplete) guardedCall("completion", [extra] { extra->onComplete(); });
}

void Tweens::runUpdate(Extra* extra, float value) {
  if (extra && extra->onUpdate) guardedCall("update", [extra, value] { extra->onUpdate(value); });
}

void Tweens::markStopped(Entry& e) {
  if (e.flags & kStopped) return;
  if (!(e.flags & kStarted)) --waiting_;
  e.flags |= kStopped;
  ++stopped_;
}

Tweens::Entry* Tweens::find(std::uint64_t id) { return const_cast<Entry*>(static_cast<const Tweens*>(this)->find(id)); }

const Tweens::Entry* Tweens::find(std::uint64_t id) const {
  if (id == 0) return nullptr;
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, std::uint64_t v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

void Tweens::compact() {
  if (stopped_ == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!(e.flags & kStopped)) {
      if (kept != i) entries_[kept] = std::move(e);
      ++kept;
      continue;
    }
    const int group = conflictGroup(e.kind);
    if (group < 0 || !(e.flags & kStarted)) continue;
    auto it = running_.find(e.target.key());
    if (it == running_.end()) continue;
    if (it->second[std::size_t(group)] == e.id) it->second[std::size_t(group)] = 0;
    if (std::all_of(it->second.begin(), it->second.end(), [](std::uint64_t id) { return id == 0; })) running_.erase(it);
  }
  entries_.erase(entries_.begin() + std::ptrdiff_t(kept), entries_.end());
  stopped_ = 0;
}

}  // namespace bw
