#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/GrainSettling.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

namespace {
b2BodyType BodyTypeOf(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::~Rigidbody2D() { ReleaseBody(false); }

b2Body* Rigidbody2D::LiveBody() const {
  if (!body_) return nullptr;
  PhysicsWorld* w = PhysicsWorld::TryGet();
  return w && w->impl().Owns(gen_) ? body_ : nullptr;
}

b2Body* Rigidbody2D::ActiveBody() {
  if (settled_) GetUp();
  return LiveBody();
}

// --- settling -----------------------------------------------------------------------------

void Rigidbody2D::setCanSettle(bool on) {
  if (!on) GetUp();
  if (on)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) GrainSettling::Of(*w);
  canSettle_ = on;
  stillFor_ = 0;
}

void Rigidbody2D::Settle() {
  b2Body* b = LiveBody();
  if (!b || settled_) return;
  // A static body meets no other static one: a settled heap has no contacts inside
  // it at all, and only its surface meets what moves.
  // Grains asleep on this one would never update their contact with it as a static
  // body (Box2D leaves pairs of a sleeping and a static body alone) and so never settle.
  for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next)
    if (ce->other->GetType() == b2_dynamicBody && !ce->other->IsAwake()) ce->other->SetAwake(true);
  b->SetType(b2_staticBody);
  FitBoxes(b, 0);  // it moves no more
  settled_ = true;
  stillFor_ = 0;
}

void Rigidbody2D::Rise() {
  if (!settled_) return;
  settled_ = false;
  stillFor_ = 0;
  if (b2Body* b = LiveBody()) {
    b->SetType(BodyTypeOf(type_));
    ApplyMass();
    b->SetAwake(true);
    wasAwake_ = true;
  }
}

void Rigidbody2D::GetUp() {
  if (!settled_) return;
  Rise();
  if (PhysicsWorld* w = PhysicsWorld::TryGet(); w && w->impl().world) WakeGrainsAbove(*w->impl().world, this);
}

int Rigidbody2D::Depth() const {
  int d = 0;
  for (Object* p = gameObject()->parent(); p; p = p->parent()) ++d;
  return d;
}

// --- life ---------------------------------------------------------------------------

void Rigidbody2D::OnEnable() {
  PhysicsWorld& w = PhysicsWorld::Get();
  if (canSettle_) GrainSettling::Of(w);
  auto& m = w.impl();
  const Vec2 p = transform().position();
  const float r = transform().rotation();
  if (b2Body* b = LiveBody()) {
    // Back from the pool or from a deactivated parent: take up the pose it was given meanwhile.
    if (p != lastPos_ || r != lastRot_) {
      b->SetTransform(eng::ToB2(p), r * kDeg2Rad);
      if (freeze_) RebuildFreeze();
    }
    b->SetAwake(true);
  } else {
    body_ = nullptr;
    freeze_ = nullptr;
    colliders_.clear();
    CreateBody();
  }
  lastPos_ = p;
  lastRot_ = r;
  wasAwake_ = true;
  depth_ = Depth();
  PhysicsWorld::Impl::Add(m.bodies, this);
  m.orderDirty = true;
  ApplyEnabled();
  AdoptColliders();
}

void Rigidbody2D::OnDisable() {
  GetUp();  // what lay on it falls, and it comes back from a pool as it went in
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) {
    PhysicsWorld::Impl::Remove(w->impl().bodies, this);
    w->impl().orderDirty = true;
  }
  ApplyEnabled();
}

void Rigidbody2D::OnDestroy() { ReleaseBody(true); }

void Rigidbody2D::CreateBody() {
  PhysicsWorld& w = PhysicsWorld::Get();
  b2World& world = w.impl().World();
  b2BodyDef def;
  def.type = BodyTypeOf(type_);
  def.position = eng::ToB2(transform().position());
  def.angle = transform().rotation() * kDeg2Rad;
  def.linearVelocity = eng::ToB2(velocity_);
  def.angularVelocity = angularVelocity_ * kDeg2Rad;
  def.linearDamping = linearDamping_;
  def.angularDamping = angularDamping_;
  def.allowSleep = sleepingAllowed_;
  def.awake = true;
  def.fixedRotation = Has(constraints_, RigidbodyConstraints2D::FreezeRotation);
  def.bullet = bullet_;
  def.enabled = simulated_ && isActiveAndEnabled();
  def.gravityScale = gravityScale_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world.CreateBody(&def);
  gen_ = w.impl().gen;
  ApplyMass();
  RebuildFreeze();
}

void Rigidbody2D::ReleaseBody(bool reattachColliders) {
  PhysicsWorld* w = PhysicsWorld::TryGet();
  if (w) {
    PhysicsWorld::Impl::Remove(w->impl().bodies, this);
    w->impl().orderDirty = true;
  }
  GetUp();
  b2Body* b = LiveBody();
  // The colliders lose their shapes first, so their trigger contacts end while both
  // sides are still alive.
  std::vector<Collider2D*> orphans = std::move(colliders_);
  colliders_.clear();
  for (Collider2D* c : orphans) {
    c->DropFixtures();
    c->attached_ = nullptr;
    c->state_ = Collider2D::State::Pending;
  }
  if (b) {
    ReleaseFreeze();
    b->GetWorld()->DestroyBody(b);  // the joints on it say goodbye to their components
  }
  body_ = nullptr;
  freeze_ = nullptr;
  if (!reattachColliders) return;
  // Removing only the body leaves its colliders standing: static, or on a body further up.
  for (Collider2D* c : orphans)
    if (c->isActiveAndEnabled() && !c->gameObject()->destroyMarked()) c->Reattach();
}

void Rigidbody2D::AdoptColliders() {
  auto& scratch = PhysicsWorld::Get().impl().scratch;
  scratch.clear();
  gameObject()->GetComponentsInChildren<Collider2D>(scratch, false);
  // Colliders not yet enabled attach themselves when they are (a pooled particle's
  // collider, right after its body), so most calls end here without work.
  for (std::size_t i = 0; i < scratch.size(); ++i) {
    Collider2D* c = scratch[i];
    if (c->isActiveAndEnabled() && c->attached_ != this && c->NearestBody() == this) c->Reattach();
  }
}

void Rigidbody2D::ApplyEnabled() {
  if (b2Body* b = LiveBody()) {
    const bool on = simulated_ && isActiveAndEnabled();
    if (b->IsEnabled() != on) b->SetEnabled(on);
  }
}

void Rigidbody2D::ApplyMass() {
  ApplyMassData();
  if (freeze_) RebuildFreeze();  // the centre may have moved
}

void Rigidbody2D::ApplyMassData() {
  b2Body* b = LiveBody();
  if (!b || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  if (!useAutoMass_ || customCenter_) {
    // Keep the distribution of inertia about the centre, at the mass asked for; the
    // centre is the shapes' unless one was set.
    b2MassData md;
    b->GetMassData(&md);
    const float target = useAutoMass_ ? md.mass : std::max(mass_, 1e-4f);
    const float auto_ = md.mass > 0 ? md.mass : 1.0f;
    const float iCentre = md.I - auto_ * b2Dot(md.center, md.center);
    if (customCenter_) {
      const Vec2 s = transform().lossyScale();
      md.center = ToB2(Vec2{center_.x * s.x, center_.y * s.y});
    }
    const float cc = b2Dot(md.center, md.center);
    md.mass = target;
    md.I = iCentre > 1e-9f ? iCentre * (target / auto_) + target * cc : 0.0f;
    b->SetMassData(&md);
  }
}

// --- freezing ---------------------------------------------------------------------------

void Rigidbody2D::ReleaseFreeze() {
  if (!freeze_) return;
  if (b2Body* b = LiveBody()) b->GetWorld()->DestroyJoint(freeze_);
  freeze_ = nullptr;
}

void Rigidbody2D::RebuildFreeze() {
  ReleaseFreeze();
  b2Body* b = LiveBody();
  if (!b) return;
  const bool rot = Has(constraints_, RigidbodyConstraints2D::FreezeRotation);
  if (b->IsFixedRotation() != rot) {
    b->SetFixedRotation(rot);
    ApplyMassData();  // Box2D worked the mass out afresh from the shapes: the set mass and centre again
  }
  const bool fx = Has(constraints_, RigidbodyConstraints2D::FreezePositionX);
  const bool fy = Has(constraints_, RigidbodyConstraints2D::FreezePositionY);
  if ((!fx && !fy) || b->GetType() != b2_dynamicBody) return;
  // Frozen axes are held by a joint to the world's anchor at the centre of mass, so
  // contacts and other joints meet an immovable body on those axes (a velocity clamp
  // would let the solver push it and snap back, and what rests on it would jitter).
  b2Body* anchor = PhysicsWorld::Get().impl().anchor;
  b2Vec2 v = b->GetLinearVelocity();
  if (fx) v.x = 0;
  if (fy) v.y = 0;
  b->SetLinearVelocity(v);
  const b2Vec2 centre = b->GetWorldCenter();
  if (fx && fy) {
    b2RevoluteJointDef d;
    d.bodyA = anchor;
    d.bodyB = b;
    d.localAnchorA = centre;
    d.localAnchorB = b->GetLocalCenter();
    d.collideConnected = false;
    freeze_ = b->GetWorld()->CreateJoint(&d);
  } else {
    b2WheelJointDef d;  // a line joint: free along its axis, fixed across it, free to turn
    d.bodyA = anchor;
    d.bodyB = b;
    d.localAnchorA = centre;
    d.localAnchorB = b->GetLocalCenter();
    d.localAxisA = fx ? b2Vec2(0, 1) : b2Vec2(1, 0);
    d.collideConnected = false;
    freeze_ = b->GetWorld()->CreateJoint(&d);
  }
}

// --- steps -------------------------------------------------------------------------------

void Rigidbody2D::SyncIn(float dt, bool applyMoves) {
  b2Body* b = LiveBody();
  if (!b) return;
  const int d = Depth();
  if (d != depth_) {
    depth_ = d;
    PhysicsWorld::Get().impl().orderDirty = true;
  }
  Transform& t = transform();
  // A root's world place is its local one, which position() works out through a
  // matrix (the same up to the sign of a zero, which no comparison sees): the thousands
  // of grains are roots, and most frames none of them was moved.
  const bool root = gameObject()->parent() == nullptr;
  Vec2 p = root ? t.localPosition() : t.position();
  const float r = t.rotation();
  if (p != lastPos_ || r != lastRot_) {
    if (root) p = t.position();
    // Game code moved the object (or its parent): the body goes along, velocity kept.
    if (Finite(p) && std::isfinite(r)) {
      if (settled_) {
        GetUp();
        b = LiveBody();
      }
      b->SetTransform(eng::ToB2(p), r * kDeg2Rad);
      b->SetAwake(true);
      if (freeze_) RebuildFreeze();
    }
    lastPos_ = p;
    lastRot_ = r;
  }
  if (!applyMoves || !(dt > 0)) return;
  if ((moveTo_ || rotateTo_) && settled_) {
    GetUp();
    b = LiveBody();
  }
  if (moveTo_) {
    moveTo_ = false;
    keptVelocity_ = velocity();
    restoreVelocity_ = true;
    Vec2 need = (moveTarget_ - FromB2(b->GetPosition())) / dt;
    if (b->GetType() == b2_dynamicBody) need -= PhysicsWorld::Get().gravity() * (b->GetGravityScale() * dt);
    b->SetLinearVelocity(eng::ToB2(need));
    b->SetAwake(true);
  }
  if (rotateTo_) {
    rotateTo_ = false;
    if (b->IsFixedRotation() && b->GetType() == b2_dynamicBody) return;
    keptSpin_ = b->GetAngularVelocity();
    restoreSpin_ = true;
    b->SetAngularVelocity((rotateTarget_ * kDeg2Rad - b->GetAngle()) / dt);
    b->SetAwake(true);
  }
}

bool Rigidbody2D::TakeStepPose(Vec2& p, float& r) {
  b2Body* b = LiveBody();
  if (!b) return false;
  if (restoreVelocity_) {
    b->SetLinearVelocity(eng::ToB2(keptVelocity_));
    restoreVelocity_ = false;
  }
  if (restoreSpin_) {
    b->SetAngularVelocity(keptSpin_);
    restoreSpin_ = false;
  }
  const bool awake = b->IsAwake();
  // A body that fell asleep in this step still moved in it: write that last pose too.
  const bool moved = awake || wasAwake_;
  wasAwake_ = awake;
  if (!moved || b->GetType() == b2_staticBody) return false;
  p = FromB2(b->GetPosition());
  r = b->GetAngle() * kRad2Deg;
  return true;
}

bool Rigidbody2D::Strayed() const {
  if (!LiveBody()) return false;
  return transform().position() != lastPos_ || transform().rotation() != lastRot_;
}

void Rigidbody2D::WritePose(Vec2 p, float r) {
  Transform& t = transform();
  if (p != lastPos_) t.setPosition(p);
  if (r != lastRot_) t.setRotation(r);
  if (gameObject()->parent()) {
    // Through a parent the pose comes back rounded; remember what the transform says.
    lastPos_ = t.position();
    lastRot_ = t.rotation();
  } else {
    lastPos_ = p;
    lastRot_ = r;
  }
}

// --- properties ---------------------------------------------------------------------------

void Rigidbody2D::setBodyType(RigidbodyType2D t) {
  if (t == type_) return;
  GetUp();
  type_ = t;
  if (b2Body* b = LiveBody()) {
    b->SetType(BodyTypeOf(t));
    ApplyMass();
    RebuildFreeze();
    b->SetAwake(true);
  }
}

float Rigidbody2D::mass() const {
  if (b2Body* b = LiveBody(); b && b->GetType() == b2_dynamicBody) return b->GetMass();
  return mass_;
}

void Rigidbody2D::setMass(float kg) {
  if (!std::isfinite(kg)) return;
  mass_ = std::max(kg, 1e-4f);
  useAutoMass_ = false;
  ApplyMass();
}

void Rigidbody2D::setUseAutoMass(bool on) {
  useAutoMass_ = on;
  ApplyMass();
}

void Rigidbody2D::setCenterOfMass(Vec2 local) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
  customCenter_ = true;
  center_ = local;
  ApplyMass();
}

void Rigidbody2D::resetCenterOfMass() {
  customCenter_ = false;
  ApplyMass();
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (b2Body* b = LiveBody(); b && b->GetType() == b2_dynamicBody) {
    const Vec2 c = FromB2(b->GetLocalCenter());
    const Vec2 s = transform().lossyScale();
    return {s.x != 0 ? c.x / s.x : c.x, s.y != 0 ? c.y / s.y : c.y};
  }
  return customCenter_ ? center_ : Vec2{};
}

void Rigidbody2D::setGravityScale(float s) {
  if (!std::isfinite(s)) return;
  gravityScale_ = s;
  if (b2Body* b = ActiveBody()) {
    b->SetGravityScale(s);
    b->SetAwake(true);
  }
}

void Rigidbody2D::setLinearDamping(float d) {
  if (!std::isfinite(d)) return;
  linearDamping_ = std::max(0.0f, d);
  if (b2Body* b = LiveBody()) b->SetLinearDamping(linearDamping_);
}

void Rigidbody2D::setAngularDamping(float d) {
  if (!std::isfinite(d)) return;
  angularDamping_ = std::max(0.0f, d);
  if (b2Body* b = LiveBody()) b->SetAngularDamping(angularDamping_);
}

Vec2 Rigidbody2D::velocity() const {
  if (b2Body* b = LiveBody()) return FromB2(b->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (!Finite(v)) return;
  velocity_ = v;
  if (b2Body* b = v != Vec2{} ? ActiveBody() : LiveBody()) {
    if (b->GetType() == b2_staticBody) return;
    if (Has(constraints_, RigidbodyConstraints2D::FreezePositionX) && b->GetType() == b2_dynamicBody) v.x = 0;
    if (Has(constraints_, RigidbodyConstraints2D::FreezePositionY) && b->GetType() == b2_dynamicBody) v.y = 0;
    b->SetLinearVelocity(eng::ToB2(v));
    if (v != Vec2{}) b->SetAwake(true);
  }
}

float Rigidbody2D::angularVelocity() const {
  if (b2Body* b = LiveBody()) return b->GetAngularVelocity() * kRad2Deg;
  return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degPerSecond) {
  if (!std::isfinite(degPerSecond)) return;
  angularVelocity_ = degPerSecond;
  if (b2Body* b = degPerSecond != 0 ? ActiveBody() : LiveBody()) {
    // Box2D would keep turning a fixed-rotation body at a spin set on it.
    if (b->IsFixedRotation() && b->GetType() == b2_dynamicBody) degPerSecond = 0;
    b->SetAngularVelocity(degPerSecond * kDeg2Rad);
    if (degPerSecond != 0) b->SetAwake(true);
  }
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  b2Body* b = ActiveBody();
  if (!b || !Finite(force)) return;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(eng::ToB2(force), true);
  else b->ApplyForceToCenter(eng::ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  b2Body* b = ActiveBody();
  if (!b || !Finite(force) || !Finite(worldPoint)) return;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulse(eng::ToB2(force), eng::ToB2(worldPoint), true);
  else b->ApplyForce(eng::ToB2(force), eng::ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  b2Body* b = ActiveBody();
  if (!b || !std::isfinite(torque)) return;
  if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(torque, true);
  else b->ApplyTorque(torque, true);
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  if (!Finite(worldPosition)) return;
  moveTo_ = true;
  moveTarget_ = worldPosition;
}

void Rigidbody2D::MoveRotation(float worldDegrees) {
  if (!std::isfinite(worldDegrees)) return;
  rotateTo_ = true;
  rotateTarget_ = worldDegrees;
}

void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
  c = c & RigidbodyConstraints2D::FreezeAll;
  if (c == constraints_) return;
  constraints_ = c;
  if (b2Body* b = ActiveBody()) {
    // Hold the body where its object stands now, also if it was moved since the last step.
    const Vec2 p = transform().position();
    const float r = transform().rotation();
    if (p != lastPos_ || r != lastRot_) {
      b->SetTransform(eng::ToB2(p), r * kDeg2Rad);
      lastPos_ = p;
      lastRot_ = r;
    }
    if (Has(c, RigidbodyConstraints2D::FreezeRotation)) b->SetAngularVelocity(0);
    RebuildFreeze();
    b->SetAwake(true);
  }
}

void Rigidbody2D::setBullet(bool on) {
  bullet_ = on;
  if (b2Body* b = LiveBody()) b->SetBullet(on);
}

void Rigidbody2D::setSleepingAllowed(bool on) {
  sleepingAllowed_ = on;
  if (b2Body* b = LiveBody()) b->SetSleepingAllowed(on);
}

void Rigidbody2D::setSimulated(bool on) {
  if (!on) GetUp();
  simulated_ = on;
  ApplyEnabled();
}

bool Rigidbody2D::IsAwake() const {
  b2Body* b = LiveBody();
  return b && b->IsEnabled() && b->IsAwake();
}

void Rigidbody2D::WakeUp() {
  if (b2Body* b = ActiveBody()) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
  if (b2Body* b = LiveBody()) b->SetAwake(false);
}

Vec2 Rigidbody2D::position() const {
  if (b2Body* b = LiveBody()) return FromB2(b->GetPosition());
  return transform().position();
}

float Rigidbody2D::rotation() const {
  if (b2Body* b = LiveBody()) return b->GetAngle() * kRad2Deg;
  return transform().rotation();
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (b2Body* b = LiveBody()) return FromB2(b->GetWorldCenter());
  return transform().position();
}

}  // namespace eng
