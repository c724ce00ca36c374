#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/StepThread.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/WorkerPool.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/ContactOrder.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsReceivers.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {
std::uint32_t g_generation = 1;
constexpr std::uint64_t kReorderEvery = 60;
constexpr int kReorderFrom = 1000;

// What a press or a point query ranks colliders by: solid before trigger, then
// how high its object is drawn, then the newest collider.
struct Rank {
  int solid;
  int order;
  std::uint64_t serial;
  bool operator>(const Rank& o) const {
    if (solid != o.solid) return solid > o.solid;
    if (order != o.order) return order > o.order;
    return serial > o.serial;
  }
};


class PointQuery final : public b2QueryCallback {
 public:
  PointQuery(b2Vec2 p, std::uint32_t mask, bool triggers, std::vector<Collider2D*>& out)
      : p_(p), mask_(mask), triggers_(triggers), out_(out) {}
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = ColliderOf(f);
    if (!c || (!triggers_ && f->IsSensor())) return true;
    if (!(mask_ & PhysicsLayers::Mask(c->layer()))) return true;
    if (!f->TestPoint(p_)) return true;
    if (std::find(out_.begin(), out_.end(), c) == out_.end()) out_.push_back(c);
    return true;
  }

 private:
  b2Vec2 p_;
  std::uint32_t mask_;
  bool triggers_;
  std::vector<Collider2D*>& out_;
};

class CircleQuery final : public b2QueryCallback {
 public:
  CircleQuery(b2Vec2 c, float r, std::uint32_t mask, bool triggers, std::vector<Collider2D*>& out)
      : mask_(mask), triggers_(triggers), out_(out) {
    circle_.m_p.SetZero();
    circle_.m_radius = r;
    xf_.Set(c, 0);
  }
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = ColliderOf(f);
    if (!c || (!triggers_ && f->IsSensor())) return true;
    if (!(mask_ & PhysicsLayers::Mask(c->layer()))) return true;
    if (std::find(out_.begin(), out_.end(), c) != out_.end()) return true;
    const b2Shape* s = f->GetShape();
    for (int i = 0; i < s->GetChildCount(); ++i)
      if (b2TestOverlap(&circle_, 0, s, i, xf_, f->GetBody()->GetTransform())) {
        out_.push_back(c);
        break;
      }
    return true;
  }

 private:
  b2CircleShape circle_;
  b2Transform xf_;
  std::uint32_t mask_;
  bool triggers_;
  std::vector<Collider2D*>& out_;
};

class RayQuery final : public b2RayCastCallback {
 public:
  RayQuery(std::uint32_t mask, bool triggers) : mask_(mask), triggers_(triggers) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    Collider2D* c = ColliderOf(f);
    if (!c || (!triggers_ && f->IsSensor())) return -1;
    if (!(mask_ & PhysicsLayers::Mask(c->layer()))) return -1;
    hit.collider = c;
    hit.point = FromB2(point);
    hit.normal = FromB2(normal);
    hit.fraction = fraction;
    return fraction;  // clip the ray: only nearer hits follow
  }
  RaycastHit2D hit;

 private:
  std::uint32_t mask_;
  bool triggers_;
};

// Calls `fn` on every component of `o`, stopping if the object dies or the world
// is cleared under it. Index loop: a handler may add components.
template <class Fn>
void ForEachComponent(Object* o, Fn&& fn) {
  if (!o || o->destroyMarked()) return;
  Ref<Object> keep(o);
  const std::uint32_t gen = g_generation;
  for (std::size_t i = 0; keep && i < o->components().size(); ++i) {
    if (g_generation != gen || o->destroyMarked()) return;
    fn(o->components()[i].get());
  }
}
}  // namespace

std::uint32_t PhysicsGeneration() { return g_generation; }

// --- Impl ----------------------------------------------------------------------------

b2World& PhysicsWorld::Impl::World() {
  if (!world) {
    world = std::make_unique<b2World>(ToB2(gravity));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(false);
    world->SetContactListener(this);
    world->SetContactFilter(this);
    world->SetDestructionListener(this);
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor = world->CreateBody(&def);
    gen = ++g_generation;
  }
  return *world;
}

void PhysicsWorld::Impl::DestroyWorld() {
  pending.clear();
  dispatching.clear();
  pairs.clear();
  if (!world) return;
  // Box2D frees everything without goodbyes; the generation tells components.
  world.reset();
  anchor = nullptr;
  ++g_generation;
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  return (PhysicsLayers::CollisionMask(a->GetFilterData().categoryBits) &
          PhysicsLayers::Mask(b->GetFilterData().categoryBits)) != 0;
}

void PhysicsWorld::Impl::SayGoodbye(b2Joint* j) {
  if (auto* joint = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) {
    if (joint->joint_ == j) joint->joint_ = nullptr;  // made again once both bodies exist
  }
}

void PhysicsWorld::Impl::SayGoodbye(b2Fixture* f) {
  if (Collider2D* c = ColliderOf(f)) {
    auto& v = c->fixtures_;
    v.erase(std::remove(v.begin(), v.end(), f), v.end());
  }
}

void PhysicsWorld::Impl::Record(b2Contact* contact, bool begin) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (!fa->IsSensor() && !fb->IsSensor()) return;
  // The trigger's side goes first, so a trigger's own handler always hears a contact
  // before the body that made it.
  if (!fa->IsSensor()) std::swap(fa, fb);
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b || a == b) return;
  if (a->multiShape_ || b->multiShape_) {
    // One enter and one exit per pair of colliders, however many shapes touch.
    const std::pair<const Collider2D*, const Collider2D*> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    if (begin) {
      if (pairs[key]++ > 0) return;
    } else {
      auto it = pairs.find(key);
      if (it == pairs.end()) return;
      if (--it->second > 0) return;
      pairs.erase(it);
    }
  }
  pending.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b), begin});
}

// --- PhysicsWorld --------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->pending.reserve(256);
  impl_->dispatching.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
  AwaitStep();
  impl_->DestroyWorld();
}

void PhysicsWorld::WaitForStep() const {
  if (!stepper_ || !stepper_->busy()) return;
  ++waitsForStep_;
  stepper_->Wait();
}

PhysicsWorld& PhysicsWorld::Get() {
  PhysicsWorld* w = Current();
  assert(w && "no physics world: the engine makes one");
  return *w;
}

Vec2 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec2 g) {
  AwaitStep();
  impl_->gravity = g;
  if (impl_->world) {
    impl_->world->SetGravity(ToB2(g));
    for (b2Body* b = impl_->world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
  }
}

b2World* PhysicsWorld::box2d() const {
  AwaitStep();
  return impl_->world.get();
}
int PhysicsWorld::bodyCount() const {
  AwaitStep();
  return impl_->world ? impl_->world->GetBodyCount() : 0;
}

void PhysicsWorld::RefilterAll() {
  AwaitStep();
  if (!impl_->world) return;
  // A sleeping body takes no notice of pairs that become able to collide.
  for (b2Body* b = impl_->world->GetBodyList(); b; b = b->GetNext()) {
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    if (b->GetType() != b2_staticBody && b->GetFixtureList()) b->SetAwake(true);
  }
}

void PhysicsWorld::Clear() {
  AwaitStep();
  Impl& m = *impl_;
  // Normally every physics component is gone by now; any left over forgets its world.
  for (Rigidbody2D* rb : m.bodies) rb->listIndex_ = -1;
  for (Collider2D* c : m.colliders) c->listIndex_ = -1;
  for (Joint2D* j : m.joints) j->listIndex_ = -1;
  m.bodies.clear();
  m.order.clear();
  m.colliders.clear();
  m.joints.clear();
  m.orderDirty = true;
  m.pressed.clear();
  m.DestroyWorld();
  PhysicsLayers::PruneDead();
  // A scene owns its physics settings: the next one starts from the defaults.
  m.gravity = kDefaultGravity;
  velocityIterations = kDefaultVelocityIterations;
  positionIterations = kDefaultPositionIterations;
  queriesHitTriggers = true;
}

void PhysicsWorld::SyncTransforms() {
  AwaitStep();
  // Queries come many to a frame; between them, usually nothing has moved.
  const Impl& m = *impl_;
  if (m.syncedEdits == Transform::edits() && m.syncedLists == Impl::listEdits) return;
  SyncIn(0, false);
}

void PhysicsWorld::SyncIn(float dt, bool applyMoves) {
  Impl& m = *impl_;
  if (!m.world) return;
  bool bullets = false;
  for (std::size_t i = 0; i < m.bodies.size(); ++i) {
    Rigidbody2D* rb = m.bodies[i];
    rb->SyncIn(dt, applyMoves);
    bullets = bullets || rb->bullet_;
  }
  // Index loops: re-attaching may move colliders between bodies, never in or out of the list.
  for (std::size_t i = 0; i < m.colliders.size(); ++i) m.colliders[i]->SyncIn();
  for (std::size_t i = 0; i < m.joints.size(); ++i) {
    Joint2D* j = m.joints[i];
    if (j->Live()) j->Refresh();
    else j->TryCreate();
  }
  // Continuous collision costs a time-of-impact solve per moving contact with the
  // ground, so it is on only while some body asks for it.
  m.world->SetContinuousPhysics(bullets);
  m.syncedEdits = Transform::edits();
  m.syncedLists = Impl::listEdits;
}

void PhysicsWorld::StepBox2d(float dt, bool reorder) {
  Impl& m = *impl_;
  // Dirt scatters Box2D's contacts in memory as it pours; every second they are
  // laid out afresh while there are enough of them to matter (see ContactOrder.h).
  if (reorder) ReorderContacts(*m.world);
  m.world->Step(dt, std::max(1, velocityIterations), std::max(1, positionIterations));
  if (m.orderDirty) {
    // Counting sort by depth: parents write their pose before their children read theirs.
    int maxDepth = 0;
    for (Rigidbody2D* rb : m.bodies) maxDepth = std::max(maxDepth, rb->depth_);
    m.depthCount.assign(std::size_t(maxDepth) + 2, 0);
    for (Rigidbody2D* rb : m.bodies) ++m.depthCount[std::size_t(rb->depth_) + 1];
    for (std::size_t d = 1; d < m.depthCount.size(); ++d) m.depthCount[d] += m.depthCount[d - 1];
    m.order.resize(m.bodies.size());
    for (Rigidbody2D* rb : m.bodies) m.order[std::size_t(m.depthCount[std::size_t(rb->depth_)]++)] = rb;
    m.orderDirty = false;
  }
  m.poses.clear();
  for (Rigidbody2D* rb : m.order) {
    Impl::Pose pose{rb, {}, 0};
    if (rb->TakeStepPose(pose.p, pose.r)) m.poses.push_back(pose);
  }
  ++m.steps;
  // The hooks see the poses of this step in the bodies; none reads a transform.
  for (std::size_t i = 0; i < hooks_.size(); ++i) hooks_[i]->AfterStep(*this, dt);
}

void PhysicsWorld::WriteOut() {
  Impl& m = *impl_;
  // The poses written here are the bodies' own: if nothing else moved since the step's
  // sync, the world is still in sync with every transform afterwards, and a query later
  // in the frame need not walk every body and collider again. That holds unless a
  // moving body carried a child body along that did not move itself.
  const bool wasSynced = m.syncedEdits == Transform::edits() && m.syncedLists == Impl::listEdits;
  bool carried = false;
  for (const Impl::Pose& pose : m.poses) {
    pose.body->WritePose(pose.p, pose.r);
    pose.body->posedAt_ = m.steps;
  }
  if (wasSynced) {
    std::vector<const Object*>& below = m.below;
    for (const Impl::Pose& pose : m.poses) {
      if (carried) break;
      below.assign(1, pose.body->gameObject());
      while (!below.empty() && !carried) {
        const Object* o = below.back();
        below.pop_back();
        for (const auto& child : o->children()) {
          const Rigidbody2D* rb = child->GetComponent<Rigidbody2D>();
          if (rb && rb->posedAt_ != m.steps && rb->Strayed()) carried = true;
          below.push_back(child.get());
        }
      }
    }
  }
  m.poses.clear();
  if (wasSynced && !carried) m.syncedEdits = Transform::edits();
}

std::uint64_t PhysicsWorld::ListEdits() { return Impl::listEdits; }

void PhysicsWorld::GetReady() {
  if (!impl_->world) return;
  if (!stepper_) stepper_ = std::make_unique<StepThread>();
}

void PhysicsWorld::Step(float dt, const std::function<void()>& alongside) {
  AwaitStep();
  Impl& m = *impl_;
  if (!(m.world && dt > 0)) {
    if (alongside) alongside();
  } else {
    auto stepNow = [this, &m, dt] {
      StepBox2d(dt, m.steps % kReorderEvery == 0 && m.world->GetContactCount() >= kReorderFrom);
    };
    if (alongside) {
      if (!stepper_) stepper_ = std::make_unique<StepThread>();
      // Once the drawing has taken longer than the step a few steps in a row, the sync
      // goes beside the drawing too (it reads the transforms, as the drawing does, and
      // the drawing changes none), so the drawing starts without waiting for it. While
      // the step takes longer, the sync stays here before it: this thread has just
      // written the transforms, and on the physics thread it would only lengthen the
      // step that the frame waits for.
      const bool syncBeside = drawnLonger_ >= kDrawnLongerForSync;
      if (syncBeside) ++syncsBeside_;
      else SyncIn(dt, true);
      stepping_.store(true, std::memory_order_release);
      Transform::MarkStepBesideDrawing(true);
      stepper_->Start([this, dt, syncBeside, stepNow] {
        steppingHere_ = this;
        if (syncBeside) SyncIn(dt, true);
        stepNow();
        steppingHere_ = nullptr;
      });
      {
        // The frame waits for the step anyway: while the step runs, the drawing runs the
        // pieces it hands the pool itself (WorkerPool::WhileWaiting).
        std::optional<WorkerPool::WhileWaiting> waiting;
        if (stepper_->threaded()) waiting.emplace(stepper_->finishedFlag());
        alongside();
      }
      drawnLonger_ = stepper_->finished() ? std::min(drawnLonger_ + 1, kDrawnLongerForSync) : 0;
      stepper_->Wait();
      Transform::MarkStepBesideDrawing(false);
      stepping_.store(false, std::memory_order_release);
    } else {
      SyncIn(dt, true);
      stepNow();
    }
    WriteOut();
  }
  Dispatch();
}

void PhysicsWorld::Dispatch() {
  Impl& m = *impl_;
  if (m.pending.empty()) return;
  // Contacts that handlers cause (a collider switched off, a trigger flipped) go to
  // the other buffer and reach their receivers after the next step.
  std::swap(m.pending, m.dispatching);
  // A collider whose shape was rebuilt (its object moved against its body) ends its
  // contacts and begins them again within one step; to the game the pair never
  // parted, so such an exit and the enter that follows it cancel out.
  m.cancelled.assign(m.dispatching.size(), false);
  m.lastExit.clear();
  for (std::size_t i = 0; i < m.dispatching.size(); ++i) {
    const auto& ev = m.dispatching[i];
    const Collider2D *x = ev.a.get(), *y = ev.b.get();
    if (!x || !y) continue;
    const std::pair<const Collider2D*, const Collider2D*> key = x < y ? std::make_pair(x, y) : std::make_pair(y, x);
    if (!ev.begin) {
      m.lastExit[key] = i;
    } else if (auto it = m.lastExit.find(key); it != m.lastExit.end()) {
      m.cancelled[it->second] = true;
      m.cancelled[i] = true;
      m.lastExit.erase(it);
    }
  }
  const std::uint32_t gen = g_generation;
  for (std::size_t i = 0; i < m.dispatching.size(); ++i) {
    if (g_generation != gen) return;
    if (m.cancelled[i]) continue;
    Ref<Collider2D> ra = m.dispatching[i].a, rb = m.dispatching[i].b;
    const bool begin = m.dispatching[i].begin;
    for (int side = 0; side < 2; ++side) {
      Collider2D* self = (side == 0 ? ra : rb).get();
      Collider2D* other = (side == 0 ? rb : ra).get();
      if (!self || !other || g_generation != gen) break;
      Ref<Collider2D> otherRef = other;
      ForEachComponent(self->gameObject(), [&](Component* c) {
        Collider2D* o = otherRef.get();
        auto* r = dynamic_cast<TriggerReceiver*>(c);
        if (!r || !o || o->gameObject()->destroyMarked()) return;
        if (begin) r->OnTriggerEnter2D(o);
        else r->OnTriggerExit2D(o);
      });
    }
  }
  if (g_generation == gen) m.dispatching.clear();
}

// --- presses -------------------------------------------------------------------------

bool PhysicsWorld::PointerDown(Vec2 world, int pointer) {
  AwaitStep();
  auto& pressed = impl_->pressed;
  std::erase_if(pressed, [&](auto& p) { return p.first == pointer || !p.second; });
  std::vector<Collider2D*> hits;
  OverlapPointAll(world, hits);
  for (Collider2D* hit : hits) {
    Object* o = hit->gameObject();
    if (std::any_of(pressed.begin(), pressed.end(), [&](auto& p) { return p.second.get() == o; })) continue;
    pressed.push_back({pointer, Ref<Object>(o)});
    ForEachComponent(o, [](Component* c) {
      if (auto* r = dynamic_cast<PressReceiver*>(c)) r->OnMouseDown();
    });
    return true;
  }
  return false;
}

void PhysicsWorld::PointerHeld(Vec2, int pointer) {
  AwaitStep();
  for (auto& [id, ref] : impl_->pressed)
    if (id == pointer) {
      if (Object* o = ref.get())
        ForEachComponent(o, [](Component* c) {
          if (auto* r = dynamic_cast<PressReceiver*>(c)) r->OnMouseDrag();
        });
      return;
    }
}

void PhysicsWorld::PointerUp(Vec2, int pointer) {
  AwaitStep();
  auto& pressed = impl_->pressed;
  auto it = std::find_if(pressed.begin(), pressed.end(), [&](auto& p) { return p.first == pointer; });
  if (it == pressed.end()) return;
  Object* o = it->second.get();
  pressed.erase(it);
  if (o)
    ForEachComponent(o, [](Component* c) {
      if (auto* r = dynamic_cast<PressReceiver*>(c)) r->OnMouseUp();
    });
}

// --- queries -------------------------------------------------------------------------

int PhysicsWorld::OverlapPointAll(Vec2 p, std::vector<Collider2D*>& out, std::uint32_t layerMask) {
  AwaitStep();
  out.clear();
  if (!impl_->world || !std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
  SyncTransforms();
  PointQuery q(ToB2(p), layerMask, queriesHitTriggers, out);
  b2AABB box;
  box.lowerBound = ToB2(p - Vec2{0.001f, 0.001f});
  box.upperBound = ToB2(p + Vec2{0.001f, 0.001f});
  impl_->world->QueryAABB(&q, box);
  std::vector<std::pair<Rank, Collider2D*>> ranked;
  ranked.reserve(out.size());
  for (Collider2D* c : out) {
    const int order = drawOrder ? drawOrder(*c->gameObject()) : 0;
    ranked.push_back({Rank{c->isTrigger() ? 0 : 1, order, c->serial_}, c});
  }
  std::sort(ranked.begin(), ranked.end(), [](auto& x, auto& y) { return x.first > y.first; });
  for (std::size_t i = 0; i < ranked.size(); ++i) out[i] = ranked[i].second;
  return int(out.size());
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 p, std::uint32_t layerMask) {
  std::vector<Collider2D*> all;
  OverlapPointAll(p, all, layerMask);
  return all.empty() ? nullptr : all.front();
}

int PhysicsWorld::OverlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& out,
                                   std::uint32_t layerMask) {
  AwaitStep();
  out.clear();
  if (!impl_->world || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(centre.x) ||
      !std::isfinite(centre.y))
    return 0;
  SyncTransforms();
  CircleQuery q(ToB2(centre), radius, layerMask, queriesHitTriggers, out);
  b2AABB box;
  box.lowerBound = ToB2(centre - Vec2{radius, radius});
  box.upperBound = ToB2(centre + Vec2{radius, radius});
  impl_->world->QueryAABB(&q, box);
  return int(out.size());
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 centre, float radius, std::uint32_t layerMask) {
  std::vector<Collider2D*> all;
  OverlapCircleAll(centre, radius, all, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                  std::uint32_t layerMask) {
  AwaitStep();
  const float len = direction.Length();
  if (!impl_->world || !(len > 1e-6f) || !(distance > 0) || !std::isfinite(distance) || !std::isfinite(len))
    return std::nullopt;
  SyncTransforms();
  const Vec2 end = origin + direction * (distance / len);
  RayQuery q(layerMask, queriesHitTriggers);
  impl_->world->RayCast(&q, ToB2(origin), ToB2(end));
  if (!q.hit.collider) return std::nullopt;
  q.hit.distance = q.hit.fraction * distance;
  return q.hit;
}

}  // namespace eng
