#pragma once
// A 2D rigid body on a scene object. Colliders on the same object and on children
// without a body of their own are its shapes. The object's transform is the body's
// pose: the world writes it after each step, and moving the object from game code
// moves the body (a teleport; the velocity stays).
//
// Every setter takes effect at once on the live body; values set before the body
// exists (during a build) are applied when it is made.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Joint;
class b2World;

namespace eng {

class Collider2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

enum class RigidbodyConstraints2D : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezeRotation = 4,
  FreezePosition = 3,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return RigidbodyConstraints2D(unsigned(a) | unsigned(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return RigidbodyConstraints2D(unsigned(a) & unsigned(b));
}
constexpr RigidbodyConstraints2D operator~(RigidbodyConstraints2D a) {
  return RigidbodyConstraints2D(~unsigned(a) & 7u);
}
constexpr bool Has(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) { return (unsigned(set) & unsigned(flag)) != 0; }

// Force: applied over the next step (newtons). Impulse: a change of momentum now.
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
  KR_COMPONENT(Rigidbody2D, Component)
 public:
  Rigidbody2D() = default;
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return type_; }
  void setBodyType(RigidbodyType2D t);

  // Mass in kilograms. By default the body has this mass whatever its colliders
  // (1 kg unless set); with auto mass it is the sum of collider densities × areas.
  float mass() const;
  void setMass(float kg);
  bool useAutoMass() const { return useAutoMass_; }
  void setUseAutoMass(bool on);
  // Where the mass sits, in the object's local space (before its scale): by default
  // the middle of the colliders' area. A vehicle's set low, at its axles, keeps its
  // wheels on the ground when it starts or brakes hard. The inertia about that point
  // follows (the colliders' own spread, moved there).
  void setCenterOfMass(Vec2 local);
  void resetCenterOfMass();
  // The centre in local space, as the physics holds it (the set one, or the shapes').
  Vec2 centerOfMass() const;

  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float s);
  float linearDamping() const { return linearDamping_; }
  void setLinearDamping(float d);
  float angularDamping() const { return angularDamping_; }
  void setAngularDamping(float d);

  // World units per second.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  // Degrees per second, counter-clockwise positive.
  float angularVelocity() const;
  void setAngularVelocity(float degPerSecond);

  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  // Newton-metres (Force) or newton-metre-seconds (Impulse), counter-clockwise positive.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // A physics move: the body travels to the target during the next step, pushing
  // what is in its way, and keeps the velocity it had. The last call before a
  // step wins. Meant for kinematic bodies; works on dynamic ones too.
  void MovePosition(Vec2 worldPosition);
  void MoveRotation(float worldDegrees);

  // Each flag holds on its own; None releases all. Frozen axes hold against
  // contacts and joints as well as against gravity and set velocities.
  RigidbodyConstraints2D constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints2D c);

  // Continuous collision for fast, small bodies. Off by default (cheaper).
  bool isBullet() const { return bullet_; }
  void setBullet(bool on);
  bool sleepingAllowed() const { return sleepingAllowed_; }
  void setSleepingAllowed(bool on);
  // A body that is not simulated takes part in nothing (no contacts, no triggers).
  bool simulated() const { return simulated_; }
  void setSimulated(bool on);

  // Dirt grains: a body that may settle turns into a piece of the ground once it has
  // lain still for half a second on the ground, on settled grains or on a body at
  // rest, and costs the simulation nothing while it lies there. It gets up again
  // when a body that moves or is driven pushes on it (also through the grains
  // between), when code moves or pushes it, or when a grain under it goes away.
  // While settled it reads as asleep with no velocity; its type stays. Kinematic
  // bodies do not meet settled grains (Box2D pairs no kinematic with a static body).
  bool canSettle() const { return canSettle_; }
  void setCanSettle(bool on);
  bool isSettled() const { return settled_; }

  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }
  void WakeUp();
  void Sleep();

  // The body's pose as the physics sees it (the transform's, after each step).
  Vec2 position() const;
  float rotation() const;
  Vec2 worldCenterOfMass() const;
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

  // The live Box2D body, or null (for tests and the physics layer; do not keep it).
  b2Body* body() const { return LiveBody(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  friend class Joint2D;
  friend class GrainSettling;
  friend void WakeGrainsAbove(b2World& world, Rigidbody2D* first);

  b2Body* LiveBody() const;
  // The live body for a change from game code: a settled one gets up first.
  b2Body* ActiveBody();
  void Settle();
  // Back to the body the game asked for; grains resting on this one get up too.
  void GetUp();
  void Rise();  // GetUp for this body alone
  void CreateBody();
  void ReleaseBody(bool reattachColliders);
  void AdoptColliders();
  void ApplyMass();
  void ApplyMassData();  // ApplyMass without the freeze joint's rebuild
  void ApplyEnabled();
  void RebuildFreeze();
  void ReleaseFreeze();
  void SyncIn(float dt, bool applyMoves);
  // Transforms out, in two halves. After the world step, on the thread that stepped:
  // velocities held through the step go back, and the pose to write if the body moved
  // (the body and this component only). Then, on the main thread, that pose goes to
  // the transform.
  bool TakeStepPose(Vec2& p, float& r);
  void WritePose(Vec2 p, float r);
  // Whether the transform stands elsewhere than the body was last synced to.
  bool Strayed() const;
  int Depth() const;

  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float mass_ = 1.0f;
  bool useAutoMass_ = false;
  bool customCenter_ = false;
  Vec2 center_;
  float gravityScale_ = 1.0f;
  float linearDamping_ = 0.0f;
  float angularDamping_ = 0.05f;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  bool bullet_ = false;
  bool sleepingAllowed_ = true;
  bool simulated_ = true;
  bool canSettle_ = false;
  bool settled_ = false;
  float stillFor_ = 0;  // seconds spent slow, towards settling
  std::uint64_t pushedAt_ = 0;   // the step in which it was last pushed
  std::uint64_t touchedAt_ = 0;  // the step in which a pusher last touched it
  std::uint64_t reshapedAt_ = 0;  // the step in which one of its shapes was last put elsewhere
  std::uint64_t posedAt_ = 0;     // the step whose pose it last wrote to its transform
  Vec2 velocity_;             // until the body exists
  float angularVelocity_ = 0;  // degrees per second, until the body exists

  b2Body* body_ = nullptr;
  b2Joint* freeze_ = nullptr;
  std::uint32_t gen_ = 0;
  std::vector<Collider2D*> colliders_;
  int listIndex_ = -1;
  int depth_ = 0;

  // The pose last written to (or read from) the transform: a different pose means
  // game code moved the object.
  Vec2 lastPos_;
  float lastRot_ = 0;
  bool wasAwake_ = true;

  bool moveTo_ = false, rotateTo_ = false;
  Vec2 moveTarget_;
  float rotateTarget_ = 0;
  bool restoreVelocity_ = false, restoreSpin_ = false;
  Vec2 keptVelocity_;
  float keptSpin_ = 0;
};

}  // namespace eng
