#include "platform/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

void shapeTo(b2Shape* shape, Collider::Shape kind, Vector2 e) {
  if (kind == Collider::Shape::Sphere) {
    shape->m_radius = e.x;
  } else {
    auto* box = static_cast<b2PolygonShape*>(shape);
    box->SetAsBox(e.x, e.y);
    // Polygons carry a thin skin for solid collisions; triggers want the exact rectangle.
    box->m_radius = 0;
  }
}

// The largest step per frame, on either axis, told to the broad phase as a direction of travel:
// Box2D grows a box by four times the move, and moving the body keeps a box that is at most four
// margins too big, so up to one margin the two agree; farther moves count as jumps.
constexpr float kSteadyMove = 0.9f * b2_aabbExtension;

// How far around its shape the box of a collider that can touch nothing reaches: it is rebuilt
// only once the shape has gone that far, whichever way it went.
constexpr float kAloneReach = 1.0f;

// Box2D's own test for keeping a moved entry: the tree's box still holds the shape's box, and is no
// more than four margins bigger than a fresh box (with no travel) would be.
bool keepsEntry(const b2AABB& tree, const b2AABB& box) {
  if (!tree.Contains(box)) return false;
  const b2Vec2 r(5 * b2_aabbExtension, 5 * b2_aabbExtension);
  b2AABB huge;
  huge.lowerBound = box.lowerBound - r;
  huge.upperBound = box.upperBound + r;
  return huge.Contains(tree);
}

}  // namespace

// Box2D's world, set up for triggers only: every fixture is a sensor on a dynamic body without
// gravity (a contact needs a body that is not static), and nothing ever sleeps, since sensor
// contacts between sleeping bodies are never tested again and exits would go missing.
struct Physics::World : b2ContactListener, b2ContactFilter {
  b2World world{b2Vec2(0, 0)};
  bool stepping = false;
  std::vector<Contact> found;

  World() {
    world.SetAllowSleeping(false);
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const b2Filter& x = fa->GetFilterData();
    const b2Filter& y = fb->GetFilterData();
    if (!(x.maskBits & y.categoryBits) || !(y.maskBits & x.categoryBits)) return false;
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a->isTrigger() && !b->isTrigger()) return false;
    if (&a->object() == &b->object()) return false;
    // The pair is about to be tested: both bodies must stand where their objects are.
    if (!world.IsLocked()) {
      a->physics_->place(a->physics_->members_[a->index_]);
      b->physics_->place(b->physics_->members_[b->index_]);
    }
    return true;
  }

  const b2BroadPhase& broadPhase() const { return world.GetContactManager().m_broadPhase; }

  // The one place that reaches into Box2D's broad phase, which the library does not open for
  // writing: a body moved by SetTransform tells its tree no direction of travel, so a steadily
  // moving trigger outgrows its box every few steps and is reinserted. Telling the tree the move
  // first lets the box grow ahead (or, for a trigger nothing can touch, all round). Written against
  // Box2D 2.4.1 (the move buffer and the tree's margins as that version has them; it still calls
  // itself 2.4.0) and used only with it; 1,000 moving triggers step in about three quarters of the
  // time with it (bench_physics, raw Box2D with and without).
  const bool hintsMoves = b2_version.major == 2 && b2_version.minor == 4 && b2_version.revision == 0;
  void hintSteadyMove(int proxy, const b2AABB& box, b2Vec2 move) {
    const_cast<b2BroadPhase&>(broadPhase()).MoveProxy(proxy, box, move);
  }

  // The broad-phase entry of a fixture that has just been made.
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

  void BeginContact(b2Contact* c) override { record(c, true); }
  void EndContact(b2Contact* c) override { record(c, false); }

  void record(b2Contact* c, bool enter) {
    // Box2D also ends contacts when a body is taken out of the world; a collider that leaves says
    // nothing, so only what the step itself finds counts.
    if (!stepping) return;
    Collider* a = colliderOf(c->GetFixtureA());
    Collider* b = colliderOf(c->GetFixtureB());
    // The collider that joined first hears first, whatever order Box2D keeps the pair in.
    if (b->membership_ < a->membership_) std::swap(a, b);
    found.push_back({Ref<Collider>(a), Ref<Collider>(b), a->membership_, b->membership_, enter});
  }
};

Physics::Physics() : world_(std::make_unique<World>()) {}

Physics::~Physics() {
  for (Member& m : members_) {
    m.collider->physics_ = nullptr;
    m.collider->body_ = nullptr;
    m.collider->membership_ = 0;
  }
  for (Mover& m : movers_) m.body->physics_ = nullptr;
}

Physics& Physics::of(Engine& engine) {
  if (Physics* p = engine.system<Physics>()) return *p;
  auto owned = std::make_unique<Physics>();
  Physics& p = *owned;
  engine.addSystem(std::move(owned));
  return p;
}

void Physics::add(Collider& c) {
  Member m{&c, nullptr, &c.object().transform(), c.center_, c.dims_, c.shape_ == Collider::Shape::Sphere, true, 0, 0, 0,
           {}, -1,      c.object().layer()};
  Pose pose = poseOf(m);
  if (!pose.finite) pose = {};

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.gravityScale = 0;
  def.allowSleep = false;
  def.position.Set(pose.x, pose.y);
  def.angle = pose.angle;
  b2Body* body = world_->world.CreateBody(&def);

  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef fix;
  fix.isSensor = true;
  fix.density = 0;
  fix.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  // Pairs the layers keep apart are dropped by the contact filter as soon as the broad phase finds
  // them, so they are never tested.
  fix.filter.categoryBits = fix.filter.maskBits = 0xFFFF;
  b2Shape* shape = c.shape_ == Collider::Shape::Sphere ? static_cast<b2Shape*>(&circle) : &box;
  shapeTo(shape, c.shape_, pose.extents);
  fix.shape = shape;
  b2Fixture* fixture = body->CreateFixture(&fix);

  c.physics_ = this;
  c.body_ = body;
  c.index_ = static_cast<std::uint32_t>(members_.size());
  c.membership_ = nextMembership_++;
  m.body = body;
  m.proxy = world_->proxyOf(fixture);
  m.x = pose.x;
  m.y = pose.y;
  m.angle = pose.angle;
  m.extents = pose.extents;
  members_.push_back(m);
  countLayer(m.layer, 1);
  if (layersBy_) filterFor(members_.back(), m.layer);
}

void Physics::remove(Collider& c) {
  if (c.physics_ != this || !c.body_) return;
  countLayer(members_[c.index_].layer, -1);
  world_->world.DestroyBody(c.body_);
  c.body_ = nullptr;
  c.physics_ = nullptr;
  c.membership_ = 0;
  members_[c.index_] = members_.back();
  members_[c.index_].collider->index_ = c.index_;
  members_.pop_back();
}

void Physics::refilter(Collider& c) {
  c.body_->GetFixtureList()->Refilter();
  // Moving the body is what makes Box2D look for new pairs before its next step.
  members_[c.index_].valid = false;
}

void Physics::countLayer(int layer, int change) {
  if (layer < 0 || layer >= int(layerCounts_.size())) return;
  int& n = layerCounts_[std::size_t(layer)];
  n += change;
  const auto bit = std::uint16_t(1u << layer);
  occupied_ = std::uint16_t(n > 0 ? occupied_ | bit : occupied_ & ~bit);
}

bool Physics::alone(const Member& m) const {
  if (!layersBy_) return false;
  const bool known = m.layer >= 0 && m.layer < int(layerMasks_.size());
  return !known || !(layerMasks_[std::size_t(m.layer)] & occupied_);
}

void Physics::filterFor(Member& m, int layer) {
  if (layer != m.layer) {
    countLayer(m.layer, -1);
    countLayer(layer, 1);
  }
  m.layer = layer;
  b2Filter filter;
  filter.categoryBits = filter.maskBits = 0xFFFF;
  if (layersBy_) {
    bool known = layer >= 0 && layer < int(layerMasks_.size());
    if (!known)
      Log::warning("\"" + m.collider->object().name() + "\" is on layer " + std::to_string(layer) +
                   ", outside the layers 0 to 15 that physics tells apart; it touches nothing");
    filter.categoryBits = known ? std::uint16_t(1u << layer) : std::uint16_t{0};
    filter.maskBits = known ? layerMasks_[std::size_t(layer)] : 0;
  }
  // Box2D filters the fixture's pairs again in its next step; moving the body is what makes it
  // look for new ones.
  m.body->GetFixtureList()->SetFilterData(filter);
  m.valid = false;
}

void Physics::setLayerMasks(const PhysicsLayers* by, const std::array<std::uint16_t, 16>& masks) {
  if (layersBy_ && layersBy_ != by) Log::warning("A scene has more than one PhysicsLayers; the last one counts");
  layersBy_ = by;
  layerMasks_ = masks;
  for (Member& m : members_) filterFor(m, m.layer);
}

bool Physics::hintsBroadPhase() const { return world_->hintsMoves; }

std::size_t Physics::pairCount() const { return std::size_t(world_->world.GetContactCount()); }

void Physics::clearLayerMasks(const PhysicsLayers* by) {
  if (layersBy_ != by) return;
  layersBy_ = nullptr;
  for (Member& m : members_) filterFor(m, m.layer);
}

void Physics::reshape(Collider& c) {
  Member& m = members_[c.index_];
  m.center = c.center_;
  m.dims = c.dims_;
}

void Physics::add(Body& b) {
  b.physics_ = this;
  b.index_ = static_cast<std::uint32_t>(movers_.size());
  movers_.push_back({&b, &b.object().transform(), b.velocity_});
}

void Physics::remove(Body& b) {
  if (b.physics_ != this) return;
  b.physics_ = nullptr;
  movers_[b.index_] = movers_.back();
  movers_[b.index_].body->index_ = b.index_;
  movers_.pop_back();
}

Physics::Pose Physics::poseOf(const Member& m) {
  const Transform& t = *m.transform;
  const SceneObject& o = t.object();
  // Root objects, the common case, need no walk up the parents.
  bool root = o.parent() == nullptr;
  Vector3 scale = root ? t.localScale() : t.worldScale();
  Quaternion q = root ? t.localRotation() : t.rotation();
  Vector3 p = root ? t.localPosition() : t.position();
  if (m.center != Vector3::zero()) p += q * Vector3::scale(scale, m.center);
  Pose pose;
  pose.x = p.x;
  pose.y = p.y;
  if (q.x != 0 || q.y != 0 || q.z != 0) {
    Vector3 right = q * Vector3::right();
    pose.angle = std::atan2(right.y, right.x);
  }
  if (m.sphere) {
    // Circles stay circles: the larger of the two scales counts.
    float r = std::max(0.f, m.dims.x) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    pose.extents = {r, r};
  } else {
    pose.extents = {std::fabs(m.dims.x * scale.x) * 0.5f, std::fabs(m.dims.y * scale.y) * 0.5f};
  }
  // A broken transform must not reach Box2D's tree.
  pose.finite = std::isfinite(pose.x) && std::isfinite(pose.y) && std::isfinite(pose.angle) &&
                std::isfinite(pose.extents.x) && std::isfinite(pose.extents.y);
  return pose;
}

void Physics::sync(Member& m) {
  if (int layer = m.transform->object().layer(); layer != m.layer) filterFor(m, layer);
  // A collider that has just found company has its box brought back within what Box2D keeps
  // before any pair with it can be tested.
  const bool lonely = alone(m);
  if (m.widened && !lonely) m.valid = false;
  Pose pose = poseOf(m);
  if (!pose.finite) {
    // The collider stays where it was.
    if (m.widened && !lonely) place(m);
    return;
  }
  if (m.valid && pose.x == m.x && pose.y == m.y && pose.angle == m.angle && pose.extents == m.extents) return;
  if (!(pose.extents == m.extents)) {
    shapeTo(m.body->GetFixtureList()->GetShape(), m.sphere ? Collider::Shape::Sphere : Collider::Shape::Box,
            pose.extents);
    m.extents = pose.extents;
  }
  float dx = pose.x - m.x, dy = pose.y - m.y;
  const bool steady =
      world_->hintsMoves && m.valid && m.proxy >= 0 && std::fabs(dx) <= kSteadyMove && std::fabs(dy) <= kSteadyMove;
  bool rebuilt = false;
  if (steady) {
    // A steady move, as a body's velocity makes it. Most steps the shape is still inside its box in
    // the broad phase and moving the body below changes nothing there. When it is about to outgrow
    // the box, the broad phase is told the way it goes, stretched as far as the box can reach ahead
    // and still be kept by the move below: the new box lasts as many steps as it can before the
    // tree is rebuilt around it again.
    b2AABB box;
    if (m.sphere) {
      b2Vec2 r(pose.extents.x, pose.extents.x);
      box.lowerBound = b2Vec2(pose.x, pose.y) - r;
      box.upperBound = b2Vec2(pose.x, pose.y) + r;
    } else {
      b2Transform xf(b2Vec2(pose.x, pose.y), b2Rot(pose.angle));
      m.body->GetFixtureList()->GetShape()->ComputeAABB(&box, xf, 0);
    }
    const b2AABB& entry = world_->broadPhase().GetFatAABB(m.proxy);
    if (lonely) {
      // Nothing can touch it, so its body is never placed and its box need only hold the shape:
      // a box wider all round outlasts steady moves and turns alike.
      if (!entry.Contains(box)) {
        const b2Vec2 reach(kAloneReach, kAloneReach);
        box.lowerBound = box.lowerBound - reach;
        box.upperBound = box.upperBound + reach;
        world_->hintSteadyMove(m.proxy, box, b2Vec2(0, 0));
        m.widened = true;
      }
    } else if (!keepsEntry(entry, box)) {
      // Only a collider with no pairs gets the long box: among others, a longer box makes more
      // pairs for Box2D to test every step than it saves in rebuilds.
      float step = std::max(std::fabs(dx), std::fabs(dy));
      float stretch = m.body->GetContactList() ? 1 : step > 0 ? kSteadyMove / step : 0;
      world_->hintSteadyMove(m.proxy, box, b2Vec2(dx * stretch, dy * stretch));
      rebuilt = true;
    }
  }
  m.x = pose.x;
  m.y = pose.y;
  m.angle = pose.angle;
  m.valid = true;
  m.placed = false;
  // Box2D reads a body's pose only to test the contacts it has; the broad phase works on the boxes
  // above. A body without contacts whose box was kept waits until a pair with it is about to be
  // made (the contact filter places it then), which spares most moving triggers of a level the
  // whole of Box2D's own move.
  if (steady && (lonely || (!rebuilt && m.body->GetContactList() == nullptr))) return;
  place(m);
}

void Physics::place(Member& m) {
  if (m.placed) return;
  m.placed = true;
  // Placing the body makes Box2D bring the box back to its own bounds.
  m.widened = false;
  m.body->SetTransform(b2Vec2(m.x, m.y), m.angle);
}

void Physics::syncAll() {
  for (Member& m : members_) sync(m);
}

void Physics::physicsStep(Engine&, float scaledDt) {
  if (!(scaledDt > 0)) return;
  for (const Mover& m : movers_) {
    if (m.velocity == Vector3::zero()) continue;
    Transform& t = *m.transform;
    if (t.object().parent()) {
      t.translate(m.velocity * scaledDt);
    } else {
      t.setLocalPosition(t.localPosition() + m.velocity * scaledDt);
    }
  }
  syncAll();

  // Bodies are moved by the transforms above, never by Box2D, so a step of zero time does all we
  // need: it finds new pairs and tests every contact, and skips the solver.
  world_->stepping = true;
  world_->world.Step(0.f, 1, 1);
  world_->stepping = false;
  if (world_->found.empty()) return;

  delivering_.swap(world_->found);
  for (const Contact& k : delivering_) deliver(k);
  delivering_.clear();
}

bool Physics::live(const Contact& k) {
  Collider* a = k.a.get();
  Collider* b = k.b.get();
  return a && b && a->membership_ == k.memberA && b->membership_ == k.memberB;
}

void Physics::deliver(const Contact& k) {
  if (!live(k)) return;
  Collider& a = *k.a.get();
  Collider& b = *k.b.get();
  if (deliverTo(k, a, b)) deliverTo(k, b, a);
}

const std::vector<Behaviour*>& Physics::listenersOf(Collider& c) {
  const auto& components = c.object().components();
  std::uint64_t last = components.empty() ? 0 : Ref<Component>(components.back().get()).key();
  if (components.size() != c.listenersFor_ || last != c.listenersLast_) {
    c.listeners_.clear();
    for (const auto& comp : components)
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) c.listeners_.push_back(b);
    c.listenersFor_ = components.size();
    c.listenersLast_ = last;
  }
  return c.listeners_;
}

bool Physics::deliverTo(const Contact& k, Collider& self, Collider& other) {
  const std::vector<Behaviour*>& listeners = listenersOf(self);
  // Behaviours added by the handlers hear from the next contact on: the list is not looked at
  // again during this one.
  std::size_t n = listeners.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A handler may have taken either collider out; the rest of this contact is then void.
    if (!live(k)) return false;
    Behaviour* b = listeners[i];
    if (!b->created()) continue;
    try {
      if (k.enter) {
        b->onOverlapBegin(other);
      } else {
        b->onOverlapEnd(other);
      }
    } catch (const std::exception& e) {
      std::string type(b->typeName());
      Log::error(std::string(k.enter ? "trigger entry" : "trigger exit") + " of " +
                 (type.empty() ? "a behaviour" : type) + " on \"" + self.object().name() + "\" failed: " + e.what());
    }
  }
  return live(k);
}

std::vector<Collider*> Physics::overlapping(Vector3 centre, float radius, int layerMask) {
  std::vector<Collider*> out;
  if (!(radius >= 0) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return out;
  // The query answers for where objects are now, not where the last step left them.
  syncAll();

  struct Query : b2QueryCallback {
    std::vector<Collider*>* out;
    const std::vector<Member>* members;
    b2Vec2 c;
    float r;
    int mask;
    bool ReportFixture(b2Fixture* f) override {
      Collider* col = colliderOf(f);
      int layer = col->object().layer();
      if (mask != kAllLayers && (layer < 0 || layer > 31 || !((static_cast<unsigned>(mask) >> layer) & 1u)))
        return true;
      const Member& m = (*members)[col->index_];
      float dx = c.x - m.x;
      float dy = c.y - m.y;
      bool hit;
      if (m.sphere) {
        float reach = r + m.extents.x;
        hit = dx * dx + dy * dy <= reach * reach;
      } else {
        // The query centre in the box's own frame, then its distance to the nearest point.
        float cs = std::cos(m.angle), sn = std::sin(m.angle);
        float lx = cs * dx + sn * dy;
        float ly = -sn * dx + cs * dy;
        float ox = std::max(std::fabs(lx) - m.extents.x, 0.f);
        float oy = std::max(std::fabs(ly) - m.extents.y, 0.f);
        hit = ox * ox + oy * oy <= r * r;
      }
      if (hit) out->push_back(col);
      return true;
    }
  } query;
  query.out = &out;
  query.members = &members_;
  query.c = b2Vec2(centre.x, centre.y);
  query.r = radius;
  query.mask = layerMask;
  b2AABB box;
  box.lowerBound = b2Vec2(centre.x - radius, centre.y - radius);
  box.upperBound = b2Vec2(centre.x + radius, centre.y + radius);
  world_->world.QueryAABB(&query, box);
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->membership_ < b->membership_; });
  return out;
}

}  // namespace bw
