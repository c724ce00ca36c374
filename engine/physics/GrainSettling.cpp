#include "engine/physics/GrainSettling.h"

#include <memory>

#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {
// Slower than this a grain counts as lying still (a heap's grains tremble at a few
// centimetres a second and never satisfy Box2D's own sleep).
constexpr float kSettleSpeed = 0.15f;
constexpr float kSettleTime = 0.5f;
// A grain counts as resting on another when its centre is higher by this much.
constexpr float kAbove = 0.01f;
// The margin of a still grain's broad-phase box (see FitBoxes), and how much wider
// its box may grow before it is fitted again.
constexpr float kStillMargin = 0.02f;
constexpr float kStillSlack = 2 * kStillMargin;

Rigidbody2D* BodyComponent(b2Body* b) { return reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer); }

bool Solid(b2Contact* c) { return c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor(); }

bool IsGrain(b2Body* o) {
  Rigidbody2D* rb = BodyComponent(o);
  return rb && rb->canSettle();
}

// How fast the other body moves where it meets the grain.
bool FasterThan(b2Body* o, b2Vec2 at, float speed) {
  return o->GetLinearVelocityFromWorldPoint(at).LengthSquared() > speed * speed;
}

// Lying on the ground, on settled grains or on a body at rest (a parked truck), and
// touching nothing that moves: a heap settles from the ground up.
bool RestsStill(b2Body* b) {
  bool onSomething = false;
  for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
    if (!Solid(ce->contact)) continue;
    b2Body* o = ce->other;
    if (o->GetType() == b2_staticBody) {
      onSomething = true;
    } else if (IsGrain(o)) {
      if (FasterThan(o, b->GetPosition(), kSettleSpeed)) return false;
    } else {
      // A static grain and a kinematic body never meet in Box2D, so on one it would
      // never notice it moving off.
      if (o->GetType() == b2_kinematicBody || FasterThan(o, b->GetPosition(), kSettleSpeed)) return false;
      onSomething = true;
    }
  }
  return onSomething;
}

// Whether a box of the body's reaches further than `reach` beyond its shape on a side.
bool BoxesWiderThan(b2Body* body, float reach) {
  const b2BroadPhase& bp = box2d::BroadPhase(*body->GetWorld());
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    b2FixtureProxy* proxies = box2d::FixtureProxies::Of(f);
    for (int32 i = 0; i < box2d::FixtureProxies::Count(f); ++i) {
      const b2AABB& box = bp.GetFatAABB(proxies[i].proxyId);
      b2AABB shape;
      f->GetShape()->ComputeAABB(&shape, body->GetTransform(), proxies[i].childIndex);
      if (shape.lowerBound.x - box.lowerBound.x > reach || shape.lowerBound.y - box.lowerBound.y > reach ||
          box.upperBound.x - shape.upperBound.x > reach || box.upperBound.y - shape.upperBound.y > reach)
        return true;
    }
  }
  return false;
}

}  // namespace

// A body that may shove dirt about: an awake one that is not a grain and moves where
// it meets the grain or is being driven (a wheel motor turning, a shape posed
// somewhere new: a truck stopped by the heap it drives into moves no more, but
// pushes all the same). A parked truck with its brakes on pushes nothing.
bool GrainSettling::Driven(b2Body* o, std::uint64_t step) {
  if (const Rigidbody2D* rb = BodyComponent(o); rb && rb->reshapedAt_ + 1 >= step) return true;
  for (b2JointEdge* je = o->GetJointList(); je; je = je->next) {
    b2Joint* j = je->joint;
    if (j->GetType() == e_wheelJoint) {
      auto* w = static_cast<b2WheelJoint*>(j);
      if (w->IsMotorEnabled() && w->GetMotorSpeed() != 0) return true;
    } else if (j->GetType() == e_revoluteJoint) {
      auto* r = static_cast<b2RevoluteJoint*>(j);
      if (r->IsMotorEnabled() && r->GetMotorSpeed() != 0) return true;
    }
  }
  return false;
}

GrainSettling& GrainSettling::Of(PhysicsWorld& world) {
  if (GrainSettling* s = world.FindStepHook<GrainSettling>()) return *s;
  auto hook = std::make_unique<GrainSettling>();
  GrainSettling& s = *hook;
  world.AddStepHook(std::move(hook));
  return s;
}

void GrainSettling::AfterStep(PhysicsWorld& world, float dt) {
  const std::vector<Rigidbody2D*>& bodies = world.impl().bodies;
  settleNow_.clear();
  wakeNow_.clear();
  pushed_.clear();
  const std::uint64_t step = world.impl().steps;
  // A push goes through every grain touching a pushed one, so a heap a truck drives
  // into gives way as a whole, as loose dirt does; settled grains it reaches get up.
  auto push = [&](Rigidbody2D* rb) {
    if (rb->pushedAt_ == step) return;
    rb->pushedAt_ = step;
    if (rb->settled_) wakeNow_.push_back(rb);
    else pushed_.push_back(rb);
  };
  // Grains a pusher touches, found from the pushers' side: a few vehicles touch a
  // few hundred grains, where a walk of every grain's contacts would visit thousands.
  for (Rigidbody2D* rb : bodies) {
    if (rb->canSettle_) continue;
    b2Body* o = rb->LiveBody();
    if (!o || o->GetType() == b2_staticBody || !o->IsAwake() || !o->GetContactList()) continue;
    const bool driven = Driven(o, step);
    for (b2ContactEdge* ce = o->GetContactList(); ce; ce = ce->next) {
      b2Body* b = ce->other;
      Rigidbody2D* grain = BodyComponent(b);
      if (!grain || !grain->canSettle_ || ce->contact->GetFixtureA()->IsSensor() || ce->contact->GetFixtureB()->IsSensor())
        continue;
      // A settled grain gets up as soon as a pusher's box reaches it, before they
      // touch: met while still settled, it would stop the pusher like a rock for a
      // step, and a truck would lose its way into a settled heap grain by grain.
      if (!ce->contact->IsTouching() && !grain->settled_) continue;
      // A grain asleep in Box2D touches nothing awake (that would have woken it).
      if (!b->IsEnabled() || (!grain->settled_ && !b->IsAwake())) continue;
      if (driven || FasterThan(o, b->GetPosition(), kSettleSpeed)) grain->touchedAt_ = step;
    }
  }
  // Pushed in the order of the body list, as the pushes then spread.
  for (Rigidbody2D* rb : bodies)
    if (rb->canSettle_ && rb->touchedAt_ == step && rb->pushedAt_ != step) push(rb);
  for (std::size_t i = 0; i < pushed_.size(); ++i) {
    b2Body* b = pushed_[i]->LiveBody();
    if (!b) continue;
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next)
      if (Solid(ce->contact) && IsGrain(ce->other)) push(BodyComponent(ce->other));
  }
  for (Rigidbody2D* rb : bodies) {
    if (!rb->canSettle_ || rb->settled_) continue;
    b2Body* b = rb->LiveBody();
    if (!b || !b->IsEnabled()) continue;
    if (rb->pushedAt_ == step || rb->type_ != RigidbodyType2D::Dynamic ||
        b->GetLinearVelocity().LengthSquared() > kSettleSpeed * kSettleSpeed) {
      rb->stillFor_ = 0;
      continue;
    }
    rb->stillFor_ += dt;
    if (BoxesWiderThan(b, kStillSlack)) FitBoxes(b, kStillMargin);
    if (rb->stillFor_ >= kSettleTime && RestsStill(b)) settleNow_.push_back(rb);
  }
  for (Rigidbody2D* rb : wakeNow_) rb->GetUp();
  for (Rigidbody2D* rb : settleNow_) rb->Settle();
}

void FitBoxes(b2Body* body, float margin) {
  if (!body) return;
  b2BroadPhase& bp = box2d::BroadPhase(*body->GetWorld());
  // The tree widens a new box by its own margin on every side: asked for the shape's
  // box less the difference, it makes the box wanted. Made again at once, the proxy
  // gets back its number (the tree hands out the node freed last), so the pairs it
  // makes come in the order they came before.
  const float less = box2d::kAabbExtension - margin;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    b2FixtureProxy* proxies = box2d::FixtureProxies::Of(f);
    for (int32 i = 0; i < box2d::FixtureProxies::Count(f); ++i) {
      b2FixtureProxy& p = proxies[i];
      f->GetShape()->ComputeAABB(&p.aabb, body->GetTransform(), p.childIndex);
      b2AABB asked = p.aabb;
      asked.lowerBound += b2Vec2(less, less);
      asked.upperBound -= b2Vec2(less, less);
      // A shape thinner than the difference twice keeps a box a little wider.
      if (asked.lowerBound.x > asked.upperBound.x) asked.lowerBound.x = asked.upperBound.x = p.aabb.GetCenter().x;
      if (asked.lowerBound.y > asked.upperBound.y) asked.lowerBound.y = asked.upperBound.y = p.aabb.GetCenter().y;
      bp.DestroyProxy(p.proxyId);
      p.proxyId = bp.CreateProxy(asked, &p);
    }
  }
}

void WakeGrainsAbove(b2World& world, Rigidbody2D* first) {
  // Grains above a grain that goes or gets up lose their footing: they get up in
  // turn, and so on up the heap (never down it, or one touch would wake it all).
  struct Query final : b2QueryCallback {
    std::vector<Rigidbody2D*>* found;
    float aboveY;
    bool ReportFixture(b2Fixture* f) override {
      b2Body* o = f->GetBody();
      Rigidbody2D* rb = BodyComponent(o);
      if (rb && rb->settled_ && o->GetPosition().y > aboveY) found->push_back(rb);
      return true;
    }
  };
  std::vector<Rigidbody2D*> work{first}, found;
  while (!work.empty()) {
    Rigidbody2D* rb = work.back();
    work.pop_back();
    b2Body* b = rb->LiveBody();
    if (!b) continue;
    found.clear();
    Query q;
    q.found = &found;
    q.aboveY = b->GetPosition().y + kAbove;
    const b2Vec2 slack(b2_linearSlop * 4, b2_linearSlop * 4);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2AABB box = f->GetAABB(0);
      box.lowerBound -= slack;
      box.upperBound += slack;
      world.QueryAABB(&q, box);
    }
    // Changed after the query, not inside Box2D's walk of its tree.
    for (Rigidbody2D* up : found)
      if (up->settled_) {
        up->Rise();
        work.push_back(up);
      }
  }
}

}  // namespace eng
