/*
 * Turns joint components into Box2D joints and keeps the two in step. Enabling a joint lists it
 * with the physics world and calls TryCreate, which returns false while a body is missing;
 * otherwise it works out both anchors, has the subclass's Create make the joint and calls Refresh
 * to push motor, spring and limit settings. Setters store an accepted value first, then Refresh
 * the live joint, or Remake it where Box2D takes the value only at creation. Subclasses reach the
 * Box2D joint through Live(), which gives null once the world no longer owns it.
 */
#include "engine/physics/Joint2D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {
// Game speeds are clockwise-positive degrees, Box2D's counter-clockwise radians.
float ToBox2DSpeed(float degPerSecond) { return -degPerSecond * kDeg2Rad; }
// The sign flip matters as much as the unit: -π radians per second reads as 180 clockwise.
float FromBox2DSpeed(float radPerSecond) { return -radPerSecond * kRad2Deg; }

// What every joint definition takes from the build: the two bodies, the anchors and
// whether the joined bodies collide.
template <class Def>
Def JoinedDef(const JointBuild& jb) {
  // Works for any definition that names these five fields alike; Create fills in the rest.
  Def d;
  d.bodyA = jb.a;
  d.bodyB = jb.b;
  d.localAnchorA = jb.anchorA;
  d.localAnchorB = jb.anchorB;
  d.collideConnected = jb.collide;
  return d;
}

// Scale is left at one because bodies have none; anchors are scaled before they enter this frame.
Affine BodyFrame(const Object* o) {
  const Transform& t = o->transform();
  return Affine::TRS(t.position(), t.rotation(), {1, 1});
}
}  // namespace

Joint2D::~Joint2D() { Release(); }

// Checks the generation before handing out the pointer: when a world goes it frees its joints, and
// joint_ alone would not show that.
b2Joint* Joint2D::Live() const {
  if (!joint_) return nullptr;
  PhysicsWorld* w = PhysicsWorld::TryGet();
  return w && w->impl().Owns(gen_) ? joint_ : nullptr;
}

// Listed before the attempt, and kept on the list if it fails, so the joint can be tried again
// when its bodies exist.
void Joint2D::OnEnable() {
  PhysicsWorld::Impl::Add(PhysicsWorld::Get().impl().joints, this);
  TryCreate();
}

void Joint2D::OnDisable() { Release(); }

// Can run twice, from OnDisable and then the destructor: joint_ is null by then, so Box2D's joint
// is destroyed once.
void Joint2D::Release() {
  if (b2Joint* j = Live()) j->GetBodyA()->GetWorld()->DestroyJoint(j);
  joint_ = nullptr;
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) PhysicsWorld::Impl::Remove(w->impl().joints, this);
}

void Joint2D::Remake() {
  if (b2Joint* j = Live()) j->GetBodyA()->GetWorld()->DestroyJoint(j);
  joint_ = nullptr;
  // Off the list, a setter only stores its value, and OnEnable makes the joint with it later.
  if (listIndex_ >= 0) TryCreate();
}

// Can be called repeatedly: a live joint is left alone, and a failed try leaves nothing behind in
// Box2D.
bool Joint2D::TryCreate() {
  if (Live()) return true;
  joint_ = nullptr;
  PhysicsWorld& w = PhysicsWorld::Get();
  Rigidbody2D* own = gameObject()->GetComponent<Rigidbody2D>();
  b2Body* a = own ? own->LiveBody() : nullptr;
  if (!a) return false;
  b2Body* b = nullptr;
  Object* other = nullptr;
  // The flag tells a connected body that has gone from one never set. Without it, a joint whose
  // partner vanished would be pinned to the world instead.
  if (hasConnected_) {
    Rigidbody2D* c = connected_.get();
    b = c ? c->LiveBody() : nullptr;
    if (!b) return false;  // not made yet, or gone: a joint to nothing holds nothing
    other = c->gameObject();
  } else {
    // anchorB is then a world point handed over as this body's local anchor, so its frame has to
    // match the world's.
    b = w.impl().anchor;
  }
  if (!b || a == b) return false;

  // Anchors from the transforms, which are the truth until the next step syncs the bodies.
  const Vec2 s = transform().lossyScale();
  // Box2D knows no scale, so it goes into the anchor: (0.5, 0) on an object scaled (2, 1) becomes
  // (1, 0).
  const Vec2 anchorA = Vec2::Scale(anchor_, s);
  const Vec2 worldAnchor = BodyFrame(gameObject()).Apply(anchorA);
  Vec2 anchorB;
  if (autoConfigure_) {
    // The same world point seen from the other body, so the joint starts with its anchors
    // together.
    anchorB = other ? BodyFrame(other).Inverse().Apply(worldAnchor) : worldAnchor;
    if (other) {
      const Vec2 cs = other->transform().lossyScale();
      // Stored without the scale, as setConnectedAnchor takes it: 3 at scale 2 is kept as 1.5, and
      // the branch below multiplies it back. A zero scale cannot be divided out, so the value
      // stays as it is.
      connectedAnchor_ = {cs.x != 0 ? anchorB.x / cs.x : anchorB.x, cs.y != 0 ? anchorB.y / cs.y : anchorB.y};
    } else {
      connectedAnchor_ = worldAnchor;
    }
  } else {
    anchorB = other ? Vec2::Scale(connectedAnchor_, other->transform().lossyScale()) : connectedAnchor_;
  }
  JointBuild jb{&w.impl().World(), a, b, ToB2(anchorA), ToB2(anchorB), collide_};
  joint_ = Create(jb);
  if (!joint_) return false;
  joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
  // Must be set before Refresh, which goes through Live() and would find no joint under an old
  // generation.
  gen_ = w.impl().gen;
  Refresh();
  return true;
}

void Joint2D::setConnectedBody(Rigidbody2D* rb) {
  connected_ = rb;
  hasConnected_ = rb != nullptr;
  Remake();
}

void Joint2D::setAnchor(Vec2 local) {
  anchor_ = local;
  Remake();
}

void Joint2D::setConnectedAnchor(Vec2 local) {
  connectedAnchor_ = local;
  // Left on, TryCreate would overwrite the anchor just given.
  autoConfigure_ = false;
  Remake();
}

// Switched off, the joint keeps the connected anchor last worked out as its fixed one.
void Joint2D::setAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  Remake();
}

void Joint2D::setEnableCollision(bool on) {
  collide_ = on;
  Remake();
}

// --- WheelJoint2D -------------------------------------------------------------------

b2Joint* WheelJoint2D::Create(const JointBuild& jb) {
  b2WheelJointDef d = JoinedDef<b2WheelJointDef>(jb);
  const float ang = suspension_.angle * kDeg2Rad;
  // The axis is in the own body's frame: 90 degrees gives (0, 1), straight up.
  d.localAxisA.Set(std::cos(ang), std::sin(ang));
  return jb.world->CreateJoint(&d);
}

void WheelJoint2D::Refresh() {
  auto* j = static_cast<b2WheelJoint*>(Live());
  if (!j) return;
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(ToBox2DSpeed(motor_.motorSpeed));
  j->SetMaxMotorTorque(std::max(0.0f, motor_.maxMotorTorque));
  if (suspension_.frequency > 0) {
    // From the bodies' masses as they are now: colliders may have changed them.
    float k = 0, c = 0;
    // Stiffness grows with the square of the frequency: 2 Hz on an effective mass of 1 kg gives
    // about 158 N/m, and a damping ratio of 0.7 about 17.6 N·s/m.
    b2LinearStiffness(k, c, suspension_.frequency, suspension_.dampingRatio, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(k);
    j->SetDamping(c);
    // Undoes the lock set by the other branch when a rigid wheel is given a spring.
    j->EnableLimit(false);
  } else {
    // Box2D leaves a wheel without a spring free to slide off its axle: hold it instead.
    j->SetStiffness(0);
    j->SetDamping(0);
    j->SetLimits(0, 0);
    j->EnableLimit(true);
  }
}

void WheelJoint2D::setSuspension(JointSuspension2D s) {
  // The axis is fixed at creation; spring changes can go to the live joint, which keeps its state.
  const bool axisChanged = s.angle != suspension_.angle;
  suspension_ = s;
  if (axisChanged) Remake();
  else Refresh();
}

void MotorJoint2D::setUseMotor(bool on) {
  useMotor_ = on;
  if (b2Joint* j = Live()) {
    j->GetBodyB()->SetAwake(true);
    Refresh();
  }
}

void MotorJoint2D::setMotor(JointMotor2D m) {
  // Refused whole: the old motor stays, and so does its on or off state.
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) return;
  motor_ = m;
  useMotor_ = true;
  if (b2Joint* j = Live()) {
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
    Refresh();
  }
}

float WheelJoint2D::jointSpeed() const {
  auto* j = static_cast<b2WheelJoint*>(Live());
  return j ? FromBox2DSpeed(j->GetJointAngularSpeed()) : 0.0f;
}

float WheelJoint2D::jointTranslation() const {
  auto* j = static_cast<b2WheelJoint*>(Live());
  return j ? j->GetJointTranslation() : 0.0f;
}

// --- HingeJoint2D -------------------------------------------------------------------

b2Joint* HingeJoint2D::Create(const JointBuild& jb) {
  b2RevoluteJointDef d = JoinedDef<b2RevoluteJointDef>(jb);
  // The present pose becomes angle zero: bodies at 10 and 40 degrees store 30, and jointAngle
  // starts at 0. Limits count from there, and a Remake moves the zero to the pose of that moment.
  d.referenceAngle = jb.b->GetAngle() - jb.a->GetAngle();
  return jb.world->CreateJoint(&d);
}

void HingeJoint2D::Refresh() {
  auto* j = static_cast<b2RevoluteJoint*>(Live());
  if (!j) return;
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(ToBox2DSpeed(motor_.motorSpeed));
  j->SetMaxMotorTorque(std::max(0.0f, motor_.maxMotorTorque));
  // Clockwise-positive limits: the lower Box2D bound is minus the upper game bound.
  const float lo = std::min(limits_.min, limits_.max), hi = std::max(limits_.min, limits_.max);
  // Limits of -30 to 60 clockwise become -60 to 30 in Box2D. Sorting them first matters, as Box2D
  // requires the lower bound not to exceed the upper.
  j->SetLimits(-hi * kDeg2Rad, -lo * kDeg2Rad);
  j->EnableLimit(useLimits_);
}

void HingeJoint2D::setUseLimits(bool on) {
  useLimits_ = on;
  Refresh();
}

void HingeJoint2D::setLimits(JointAngleLimits2D l) {
  if (!std::isfinite(l.min) || !std::isfinite(l.max)) return;
  limits_ = l;
  Refresh();
}

float HingeJoint2D::jointAngle() const {
  auto* j = static_cast<b2RevoluteJoint*>(Live());
  return j ? -j->GetJointAngle() * kRad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  auto* j = static_cast<b2RevoluteJoint*>(Live());
  return j ? FromBox2DSpeed(j->GetJointSpeed()) : 0.0f;
}

// --- FixedJoint2D -------------------------------------------------------------------

b2Joint* FixedJoint2D::Create(const JointBuild& jb) {
  b2WeldJointDef d = JoinedDef<b2WeldJointDef>(jb);
  d.referenceAngle = jb.b->GetAngle() - jb.a->GetAngle();
  return jb.world->CreateJoint(&d);
}

void FixedJoint2D::Refresh() {
  auto* j = static_cast<b2WeldJoint*>(Live());
  if (!j) return;
  // Zero stiffness is how a Box2D weld is told to be rigid, so these defaults stand when the
  // frequency is 0.
  float k = 0, c = 0;
  if (frequency_ > 0) b2AngularStiffness(k, c, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(k);
  j->SetDamping(c);
}

void FixedJoint2D::setFrequency(float hz) {
  if (!std::isfinite(hz)) return;
  // A negative frequency becomes 0, which means rigid.
  frequency_ = std::max(0.0f, hz);
  Refresh();
}

void FixedJoint2D::setDampingRatio(float r) {
  if (!std::isfinite(r)) return;
  dampingRatio_ = std::max(0.0f, r);
  Refresh();
}

}  // namespace eng
