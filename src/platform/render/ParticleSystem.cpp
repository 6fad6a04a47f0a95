/*
 * Emits, ages and removes the particles of one system, and reads and writes the ranges its fields
 * use. play starts the clock and may send out a burst; after that simulate has to be called with
 * the time of each step, and it moves what lives, drops what is spent and emits by the rate. New
 * particles go through emitOne, which holds them to the system's own bound and to a total shared
 * by all systems. That total is right only if recount follows each change of particles_, the
 * destructor's included.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Comfort.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// Advances the state by a fixed step and scrambles a copy of it, so neighbouring states give
// unrelated numbers and a state of 0 works too.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// Called from both play and emit, so that emit also works on a system that was never played. The
// game's random source is asked once at most, and not at all with a fixed seed.
void ParticleSystem::seedIfNeeded() {
  if (seeded_) return;
  seeded_ = true;
  if (randomSeed != 0) {
    rng_ = std::uint32_t(randomSeed);
  } else {
    rng_ = std::uint64_t(std::uint32_t(Random::range(0, 0x7FFFFFFF))) << 1 | 1;
  }
}

// Equal ends return without drawing a number, so turning a constant into a range shifts the later
// picks of a seeded run. Otherwise the top 24 bits make t, from 0 to just under 1: with ends 2 and
// 4, a t of 0.25 gives 2.5.
float ParticleSystem::pick(FloatRange r) {
  if (r.min == r.max) return r.min;
  const double t = double(splitmix(rng_) >> 40) / double(1ull << 24);
  return float(r.min + (double(r.max) - r.min) * t);
}

// A system already playing is left alone, so a second call neither restarts its clock nor repeats
// its burst. With a start delay the burst is left to simulate.
void ParticleSystem::play(bool withChildren) {
  auto start = [](ParticleSystem& p) {
    if (p.playing_) return;
    if (p.randomSeed != 0) {
      // A fixed seed makes every play of the effect look the same.
      p.rng_ = std::uint32_t(p.randomSeed);
      p.seeded_ = true;
    }
    p.seedIfNeeded();
    p.playing_ = true;
    p.emissionOver_ = false;
    p.systemTime_ = 0;
    p.pending_ = 0;
    if (p.startDelay <= 0 && p.burstCount > 0 && p.emissionEnabled) p.emit(p.burstSize());
  };
  if (!withChildren) {
    start(*this);
    return;
  }
  for (ParticleSystem* p : object().findAllInSubtree<ParticleSystem>(true)) start(*p);
}

// Particles that are not cleared go on moving, since simulate looks at playing_ only after it has
// aged them.
void ParticleSystem::stop(bool withChildren, bool clearParticles) {
  auto halt = [clearParticles](ParticleSystem& p) {
    p.playing_ = false;
    p.pending_ = 0;
    if (clearParticles) {
      p.particles_.clear();
      p.recount();
    }
  };
  if (!withChildren) {
    halt(*this);
    return;
  }
  for (ParticleSystem* p : object().findAllInSubtree<ParticleSystem>(true)) halt(*p);
}

void ParticleSystem::clear(bool withChildren) {
  if (!withChildren) {
    particles_.clear();
    recount();
    return;
  }
  for (ParticleSystem* p : object().findAllInSubtree<ParticleSystem>(true)) {
    p->particles_.clear();
    p->recount();
  }
}

// A burst's particles: fewer with reduced motion, never none.
int ParticleSystem::burstSize() const {
  // At a motion scale of 0.5 a burst of 5 gives 2.5, rounded to 3.
  return std::max(1, static_cast<int>(std::lround(float(burstCount) * Comfort::motionScale())));
}

void ParticleSystem::emit(int count) {
  seedIfNeeded();
  for (int i = 0; i < count; ++i)
    if (!emitOne()) break;
}

// Adds only the difference since the last call: with 10 counted and 7 left, the total falls by 3.
// The warning is armed again only under half the bound, 10000, so a scene hovering at the bound
// does not repeat it.
void ParticleSystem::recount() {
  const auto now = std::int64_t(particles_.size());
  live_ += now - counted_;
  counted_ = now;
  if (live_ < kMaxLiveParticles / 2) budgetReported_ = false;
}

// The system's own bound is checked first and refuses without a word. A false makes emit give up
// the rest of its count.
bool ParticleSystem::emitOne() {
  if (int(particles_.size()) >= maxParticles) return false;
  if (live_ >= kMaxLiveParticles) {
    if (!budgetReported_)
      Log::warning("Particles of \"" + object().name() + "\" and more are not emitted: the scene's systems hold " +
                   std::to_string(live_) + " particles, the most all of them may hold at once");
    budgetReported_ = true;
    return false;
  }
  Particle p;
  const float angle = pick({0.f, 2.f * std::numbers::pi_v<float>});
  const Vector3 dir{std::cos(angle), std::sin(angle), 0};
  if (shapeRadius > 0) {
    // sqrt keeps the starting points even over the disc, not bunched at its centre.
    const float r = shapeRadius * std::sqrt(pick({0.f, 1.f}));
    // A second angle, apart from the direction's, so a particle may also fly inwards across the
    // disc.
    const float a = pick({0.f, 2.f * std::numbers::pi_v<float>});
    p.position = {r * std::cos(a), r * std::sin(a), 0};
  }
  // In world space the object's place is added once, at birth; otherwise particleWorldPosition
  // adds the current one whenever it is asked.
  if (worldSpace) p.position += transform().position();
  p.velocity = dir * pick(startSpeed);
  p.lifetime = std::max(pick(startLifetime), 1e-3f);
  p.size = pick(startSize);
  p.color = startColor;
  particles_.push_back(p);
  recount();
  return true;
}

// Ageing comes before emission, so particles made in this step keep age 0 and their starting place
// until the next one, and the room left by spent ones can be filled at once.
void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  recount();
  if (!playing_) return;

  const double before = systemTime_;
  systemTime_ += dt;
  double span = dt;
  // The step that crosses the delay sends the burst and counts only the time past it: with a delay
  // of 1, a step of 0.3 from 0.9 leaves a span of 0.2.
  if (startDelay > 0 && before < startDelay) {
    if (systemTime_ < startDelay) return;
    if (burstCount > 0 && emissionEnabled) emit(burstSize());
    span = systemTime_ - startDelay;
  }
  if (!looping && !emissionOver_) {
    const double left = double(duration) - std::max(0.0, before - startDelay);
    if (span >= left) {
      span = std::max(0.0, left);
      emissionOver_ = true;
    }
  }
  if (emissionEnabled && span > 0) {
    // Fractions carry over: at 10 a second and steps of 0.25, 2.5 are owed, 2 go out and 0.5
    // waits, so the next step sends 3. A negative rate counts as 0.
    pending_ += std::max(0.f, pick(rateOverTime)) * span;
    // The slack keeps a rate that divides a second evenly from losing a particle to rounding.
    const int n = int(pending_ + 1e-6);
    // Taken off whatever emit manages to place, so particles refused by a bound are not owed
    // later.
    pending_ -= n;
    emit(n);
  }
  if (emissionOver_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::particleWorldPosition(const Particle& p) const {
  return worldSpace ? p.position : transform().position() + p.position;
}

ParticleSystem::~ParticleSystem() {
  DrawList<ParticleSystem>::leaveItsList(*this);
  // Cleared by hand so that recount takes these particles out of the shared total, which the
  // vector's own destruction would not do.
  particles_.clear();
  recount();
}

void ParticleSystem::activationChanged(bool active) {
  if (active) {
    DrawList<ParticleSystem>::of(*object().engine()).join(*this);
    if (playOnActivate) play(false);
  } else {
    DrawList<ParticleSystem>::of(*object().engine()).leave(*this);
    playing_ = false;
    particles_.clear();
    recount();
  }
}

// Ranges in content files: a number for a constant, [min, max], or {"min": .., "max": ..}. Only
// the particle system's fields use it, so the reading lives here.
BW_CONTENT_VALUE(FloatRange);

// Changes `out` only when both ends, or the single number, were read. An unknown key fails the
// value, so a misspelt one is not passed over. The ends are not put in order: [4, 2] is kept as it
// stands.
void ContentValue<FloatRange>::read(ValueReader& in, FloatRange& out) {
  constexpr std::string_view kWhat = "a number, [min, max] or {\"min\": number, \"max\": number}";
  if (in.isNumber()) {
    if (auto v = in.number(kWhat)) out = FloatRange(float(*v));
    return;
  }
  std::optional<double> lo, hi;
  if (in.isArray() && in.size() == 2) {
    ValueReader a = in.element(0), b = in.element(1);
    lo = a.number();
    hi = b.number();
    if (a.failed() || b.failed()) in.markFailed();
  } else if (in.isObject()) {
    for (std::string_view k : in.keys()) {
      if (k != "min" && k != "max") {
        in.fail(kWhat);
        return;
      }
    }
    ValueReader a = in.member("min"), b = in.member("max");
    lo = a.number();
    hi = b.number();
    if (a.failed() || b.failed()) in.markFailed();
  } else {
    in.fail(kWhat);
    return;
  }
  if (lo && hi) out = FloatRange(float(*lo), float(*hi));
}

// Writes the shortest form that read takes back: 3 to 3 becomes 3, and 1 to 2 becomes [1, 2].
void ContentValue<FloatRange>::write(const FloatRange& value, ValueWriter& out) {
  if (value.min == value.max) {
    out.number(value.min);
    return;
  }
  out.array();
  out.element().number(value.min);
  out.element().number(value.max);
}

BW_COMPONENT(ParticleSystem) {
  d.field("duration", &ParticleSystem::duration).range(0.01, 3600);
  d.field("looping", &ParticleSystem::looping);
  d.field("playOnActivate", &ParticleSystem::playOnActivate);
  d.field("startDelay", &ParticleSystem::startDelay).range(0, 3600);
  d.field("startLifetime", &ParticleSystem::startLifetime).range(0, 3600);
  d.field("startSpeed", &ParticleSystem::startSpeed).range(-1000, 1000);
  d.field("startSize", &ParticleSystem::startSize).range(0, 1000);
  d.field("startColor", &ParticleSystem::startColor);
  d.field("fadeOut", &ParticleSystem::fadeOut);
  d.field("maxParticles", &ParticleSystem::maxParticles).range(0, 100000);
  d.field("emissionEnabled", &ParticleSystem::emissionEnabled);
  d.field("rateOverTime", &ParticleSystem::rateOverTime).range(0, 10000);
  d.field("burstCount", &ParticleSystem::burstCount).range(0, 100000);
  d.field("shapeRadius", &ParticleSystem::shapeRadius).range(0, 1000);
  d.field("worldSpace", &ParticleSystem::worldSpace);
  d.field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  d.field("sprite", &ParticleSystem::sprite);
  d.field("order", &ParticleSystem::order);
  d.field("randomSeed", &ParticleSystem::randomSeed);
  d.field("enabled", &ParticleSystem::enabled);
}

}  // namespace bw
