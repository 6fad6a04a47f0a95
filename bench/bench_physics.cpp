// One physics step with 1,000 moving triggers, through our Physics and through Box2D used
// directly, from the same start: same bodies, same moves, same contact search. Each run first
// plays a fixed number of steps on both and checks that they saw the same entries and exits.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"

namespace {

constexpr int kCount = 1000;
constexpr float kWidth = 20, kHeight = 40, kRadius = 0.3f, kSpeed = 3, kDt = 1.f / 60.f;
constexpr int kCheckSteps = 600;

struct Start {
  std::vector<float> x, y, vx, vy;
};

const Start& start() {
  static const Start s = [] {
    Start st;
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), v(-kSpeed, kSpeed);
    for (int i = 0; i < kCount; ++i) {
      st.x.push_back(px(rng));
      st.y.push_back(py(rng));
      st.vx.push_back(v(rng));
      st.vy.push_back(v(rng));
    }
    return st;
  }();
  return s;
}

// Triggers that leave the area come back in on the other side.
inline bool wrap(float& v, float size) {
  if (v < 0) {
    v += size;
    return true;
  }
  if (v >= size) {
    v -= size;
    return true;
  }
  return false;
}

struct Counts {
  long entries = 0, exits = 0;
  bool operator==(const Counts&) const = default;
};

class Counter : public bw::Behaviour {
 public:
  explicit Counter(Counts& counts) : counts_(&counts) {}

 protected:
  // Each contact reaches both objects; one of the two calls counts it.
  void onOverlapBegin(bw::Collider&) override {
    ++half_.entries;
    fold();
  }
  void onOverlapEnd(bw::Collider&) override {
    ++half_.exits;
    fold();
  }

 private:
  void fold() {
    counts_->entries += half_.entries;
    counts_->exits += half_.exits;
    half_ = {};
  }
  Counts* counts_;
  Counts half_;
};

class Ours {
 public:
  Ours() {
    const Start& s = start();
    physics_ = &bw::Physics::of(engine_);
    for (int i = 0; i < kCount; ++i) {
      bw::SceneObject& o = engine_.createObject("Trigger");
      o.transform().setPosition({s.x[i], s.y[i], 0});
      o.addComponent<bw::SphereCollider>(kRadius).setTrigger(true);
      o.addComponent<bw::Body>().setVelocity({s.vx[i], s.vy[i], 0});
      o.addComponent<Counter>(calls_);
      transforms_.push_back(&o.transform());
    }
  }

  void step() {
    physics_->physicsStep(engine_, kDt);
    // Root objects: their local position is their world position.
    for (bw::Transform* t : transforms_) {
      bw::Vector3 p = t->localPosition();
      bool moved = wrap(p.x, kWidth);
      moved |= wrap(p.y, kHeight);
      if (moved) t->setLocalPosition(p);
    }
  }
  // Calls are counted on both objects of a contact.
  Counts counts() const { return {calls_.entries / 2, calls_.exits / 2}; }

 private:
  bw::Engine engine_;
  bw::Physics* physics_;
  std::vector<bw::Transform*> transforms_;
  Counts calls_;
};

class Raw : public b2ContactListener {
 public:
  // With `solve`, the world is stepped the usual way, by the frame time, so Box2D also runs its
  // solver over the (still) bodies; without, it only searches contacts, as our Physics does.
  // With `hint`, each move is also told to the broad phase as a direction of travel before the
  // body is placed, as our Physics does for steady moves.
  explicit Raw(bool solve, bool hint = false) : solve_(solve), hint_(hint), s_(start()) {
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    for (int i = 0; i < kCount; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.gravityScale = 0;
      def.position.Set(s_.x[i], s_.y[i]);
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      b2FixtureDef fix;
      fix.shape = &circle;
      fix.isSensor = true;
      b2Fixture* f = body->CreateFixture(&fix);
      bodies_.push_back(body);
      if (hint_) proxies_.push_back(proxyOf(f));
    }
  }

  void step() {
    for (int i = 0; i < kCount; ++i) {
      float dx = s_.vx[i] * kDt, dy = s_.vy[i] * kDt;
      s_.x[i] += dx;
      s_.y[i] += dy;
      if (hint_) {
        b2Vec2 p(s_.x[i], s_.y[i]);
        b2AABB box{p - b2Vec2(kRadius, kRadius), p + b2Vec2(kRadius, kRadius)};
        broadPhase().MoveProxy(proxies_[i], box, b2Vec2(dx, dy));
      }
      bodies_[i]->SetTransform(b2Vec2(s_.x[i], s_.y[i]), 0);
    }
    world_.Step(solve_ ? kDt : 0.f, 8, 3);
    // Wrapped after the step, as the game side does it after its physics step.
    for (int i = 0; i < kCount; ++i) {
      wrap(s_.x[i], kWidth);
      wrap(s_.y[i], kHeight);
    }
  }
  Counts counts() const { return counts_; }

  void BeginContact(b2Contact*) override { ++counts_.entries; }
  void EndContact(b2Contact*) override { ++counts_.exits; }

 private:
  b2BroadPhase& broadPhase() { return const_cast<b2BroadPhase&>(world_.GetContactManager().m_broadPhase); }
  int proxyOf(b2Fixture* f) {
    struct Find {
      const b2BroadPhase* bp;
      b2Fixture* f;
      int id = -1;
      bool QueryCallback(int proxyId) {
        if (static_cast<b2FixtureProxy*>(bp->GetUserData(proxyId))->fixture != f) return true;
        id = proxyId;
        return false;
      }
    } find{&broadPhase(), f};
    broadPhase().Query(&find, f->GetAABB(0));
    return find.id;
  }

  b2World world_{b2Vec2(0, 0)};
  bool solve_, hint_;
  std::vector<int> proxies_;
  Start s_;
  std::vector<b2Body*> bodies_;
  Counts counts_;
};

// Box2D given the whole shortcut our Physics takes for steady moves: the broad phase is told the
// way each body goes only when its box is about to be outgrown, stretched as far ahead as the box
// can be kept when the body has no contacts; a body with no contacts whose box was kept is not
// moved at all until a pair with it is about to be made, when a contact filter places it.
class RawShortcut : public b2ContactListener, public b2ContactFilter {
 public:
  RawShortcut() : s_(start()) {
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    for (int i = 0; i < kCount; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.gravityScale = 0;
      def.position.Set(s_.x[i], s_.y[i]);
      def.userData.pointer = std::uintptr_t(i);
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      b2FixtureDef fix;
      fix.shape = &circle;
      fix.isSensor = true;
      b2Fixture* f = body->CreateFixture(&fix);
      bodies_.push_back(body);
      proxies_.push_back(proxyOf(f));
    }
    placed_.assign(kCount, true);
  }

  void step() {
    constexpr float kSteady = 0.9f * b2_aabbExtension;
    for (int i = 0; i < kCount; ++i) {
      const float dx = s_.vx[i] * kDt, dy = s_.vy[i] * kDt;
      s_.x[i] += dx;
      s_.y[i] += dy;
      const b2Vec2 p(s_.x[i], s_.y[i]);
      const b2AABB box{p - b2Vec2(kRadius, kRadius), p + b2Vec2(kRadius, kRadius)};
      b2Body* body = bodies_[std::size_t(i)];
      bool rebuilt = false;
      if (!keeps(broadPhase().GetFatAABB(proxies_[std::size_t(i)]), box)) {
        const float travel = std::max(std::fabs(dx), std::fabs(dy));
        const float stretch = body->GetContactList() ? 1 : travel > 0 ? kSteady / travel : 0;
        broadPhase().MoveProxy(proxies_[std::size_t(i)], box, b2Vec2(dx * stretch, dy * stretch));
        rebuilt = true;
      }
      placed_[std::size_t(i)] = false;
      if (!rebuilt && body->GetContactList() == nullptr) continue;
      place(i);
    }
    world_.Step(0.f, 8, 3);
    for (int i = 0; i < kCount; ++i) {
      // A body moved back in by the wrap is placed there at once, as our layer's big move is.
      const bool moved = wrap(s_.x[i], kWidth) | wrap(s_.y[i], kHeight);
      if (moved) {
        placed_[std::size_t(i)] = false;
        place(i);
      }
    }
  }
  Counts counts() const { return counts_; }

  void BeginContact(b2Contact*) override { ++counts_.entries; }
  void EndContact(b2Contact*) override { ++counts_.exits; }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!world_.IsLocked()) {
      place(int(a->GetBody()->GetUserData().pointer));
      place(int(b->GetBody()->GetUserData().pointer));
    }
    return true;
  }

 private:
  // Box2D's own test for keeping a moved entry.
  static bool keeps(const b2AABB& tree, const b2AABB& box) {
    if (!tree.Contains(box)) return false;
    const b2Vec2 r(5 * b2_aabbExtension, 5 * b2_aabbExtension);
    b2AABB huge;
    huge.lowerBound = box.lowerBound - r;
    huge.upperBound = box.upperBound + r;
    return huge.Contains(tree);
  }
  void place(int i) {
    if (placed_[std::size_t(i)]) return;
    placed_[std::size_t(i)] = true;
    bodies_[std::size_t(i)]->SetTransform(b2Vec2(s_.x[i], s_.y[i]), 0);
  }
  b2BroadPhase& broadPhase() { return const_cast<b2BroadPhase&>(world_.GetContactManager().m_broadPhase); }
  int proxyOf(b2Fixture* f) {
    struct Find {
      const b2BroadPhase* bp;
      b2Fixture* f;
      int id = -1;
      bool QueryCallback(int proxyId) {
        if (static_cast<b2FixtureProxy*>(bp->GetUserData(proxyId))->fixture != f) return true;
        id = proxyId;
        return false;
      }
    } find{&broadPhase(), f};
    broadPhase().Query(&find, f->GetAABB(0));
    return find.id;
  }

  b2World world_{b2Vec2(0, 0)};
  Start s_;
  std::vector<b2Body*> bodies_;
  std::vector<int> proxies_;
  std::vector<bool> placed_;
  Counts counts_;
};

// Box2D used the way a game would without our layer: each body keeps its velocity, the world
// step moves it (and tells the broad phase the way it goes), and the positions are read back.
class RawMoving : public b2ContactListener {
 public:
  RawMoving() {
    const Start& s = start();
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    for (int i = 0; i < kCount; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.gravityScale = 0;
      def.position.Set(s.x[i], s.y[i]);
      def.linearVelocity.Set(s.vx[i], s.vy[i]);
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      b2FixtureDef fix;
      fix.shape = &circle;
      fix.isSensor = true;
      body->CreateFixture(&fix);
      bodies_.push_back(body);
    }
    x_.resize(kCount);
    y_.resize(kCount);
  }

  void step() {
    world_.Step(kDt, 8, 3);
    for (int i = 0; i < kCount; ++i) {
      b2Vec2 p = bodies_[i]->GetPosition();
      bool moved = wrap(p.x, kWidth);
      moved |= wrap(p.y, kHeight);
      if (moved) bodies_[i]->SetTransform(p, 0);
      x_[i] = p.x;
      y_[i] = p.y;
    }
  }
  Counts counts() const { return counts_; }

  void BeginContact(b2Contact*) override { ++counts_.entries; }
  void EndContact(b2Contact*) override { ++counts_.exits; }

 private:
  b2World world_{b2Vec2(0, 0)};
  std::vector<b2Body*> bodies_;
  std::vector<float> x_, y_;  // where the game would draw them
  Counts counts_;
};

template <class Sim>
Counts play(Sim& sim, int steps) {
  for (int i = 0; i < steps; ++i) sim.step();
  return sim.counts();
}

// Plays the fixed run on fresh copies of all three and reports whether they agree.
bool agree(Counts& out, std::string& why) {
  static const Counts ours = [] {
    Ours o;
    return play(o, kCheckSteps);
  }();
  static const Counts zero = [] {
    Raw r(false);
    return play(r, kCheckSteps);
  }();
  static const Counts solved = [] {
    Raw r(true);
    return play(r, kCheckSteps);
  }();
  out = ours;
  auto text = [](const Counts& c) { return std::to_string(c.entries) + "/" + std::to_string(c.exits); };
  why = "entries/exits over " + std::to_string(kCheckSteps) + " steps: ours " + text(ours) + ", raw " + text(zero) +
        ", raw with solver " + text(solved);
  return ours == zero && ours == solved;
}

template <class Sim>
void run(benchmark::State& state, std::unique_ptr<Sim> sim) {
  Counts check;
  std::string why;
  if (!agree(check, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Counts first = play(*sim, kCheckSteps);
  Counts before = sim->counts();
  for (auto _ : state) sim->step();
  Counts after = sim->counts();
  state.counters["entries600"] = double(first.entries);
  state.counters["exits600"] = double(first.exits);
  state.counters["agreed"] = first == check ? 1 : 0;
  state.counters["entries/step"] =
      benchmark::Counter(double(after.entries - before.entries), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStep_Ours(benchmark::State& state) { run(state, std::make_unique<Ours>()); }
void BM_PhysicsStep_RawBox2D(benchmark::State& state) { run(state, std::make_unique<Raw>(false)); }
void BM_PhysicsStep_RawBox2DWithSolver(benchmark::State& state) { run(state, std::make_unique<Raw>(true)); }
void BM_PhysicsStep_RawBox2DHinted(benchmark::State& state) { run(state, std::make_unique<Raw>(false, true)); }

// Both side by side in one loop, step for step, so that a busy machine slows both alike; the
// ratio counter is ours over raw.
template <class R, class... Args>
void sideBySide(benchmark::State& state, const char* peer, Args... args) {
  Counts check;
  std::string why;
  if (!agree(check, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Ours ours;
  R raw(args...);
  play(ours, kCheckSteps);
  play(raw, kCheckSteps);
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, rawTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.step();
    auto t1 = Clock::now();
    raw.step();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    rawTime += t2 - t1;
  }
  auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["ours_us"] = us(oursTime);
  state.counters["raw_us"] = us(rawTime);
  state.counters["ratio"] = us(oursTime) / us(rawTime);
  state.counters["agreed"] = ours.counts() == raw.counts() ? 1 : 0;
  char line[200];
  std::snprintf(line, sizeof line, "ours/%s %.2fx, time of %lld steps taken in turn with the peer's", peer,
                us(oursTime) / us(rawTime), static_cast<long long>(state.iterations()));
  state.SetLabel(line);
}

void BM_PhysicsStep_OursOverRaw(benchmark::State& state) { sideBySide<Raw>(state, "raw Box2D placed by SetTransform", false); }
// Against Box2D moving the bodies itself; its entries and exits may differ by rounding, which
// the agreed counter shows.
void BM_PhysicsStep_OursOverRawMoving(benchmark::State& state) { sideBySide<RawMoving>(state, "raw Box2D moving its bodies"); }
// Against Box2D given the same broad-phase hint as ours: what our layer itself costs.
void BM_PhysicsStep_OursOverRawHinted(benchmark::State& state) {
  sideBySide<Raw>(state, "raw Box2D told every move", false, true);
}
// Against Box2D given the whole of our shortcut: the fair comparison of our layer's own cost.
void BM_PhysicsStep_OursOverRawShortcut(benchmark::State& state) {
  sideBySide<RawShortcut>(state, "raw Box2D with our broad-phase shortcut");
}
void BM_PhysicsStep_RawBox2DShortcut(benchmark::State& state) { run(state, std::make_unique<RawShortcut>()); }
void BM_PhysicsStep_RawBox2DMoving(benchmark::State& state) { run(state, std::make_unique<RawMoving>()); }

BENCHMARK(BM_PhysicsStep_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBox2DWithSolver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBox2DHinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBox2DMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_OursOverRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_OursOverRawMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_OursOverRawHinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBox2DShortcut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_OursOverRawShortcut)->Unit(benchmark::kMicrosecond);

}  // namespace
