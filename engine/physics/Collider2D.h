#pragma once
// The base of every 2D collider. A collider gives its shape to the Rigidbody2D on
// its own object or on the nearest parent; without one it is static and follows its
// object's transform. The object's scale applies to every size; an offset is in the
// object's local space, before scale.
//
// A trigger collider takes part in no solid contact; when it begins or stops
// touching another collider, the components of both objects that are
// TriggerReceivers are told (OnTriggerEnter2D / OnTriggerExit2D, PhysicsReceivers.h),
// each with the other collider, after the world step: the trigger's object first,
// then the other's, every such component of the object, enabled or not. Contacts reach their receivers as they happened in the
// step; an object destroyed meanwhile hears no more and is no longer reported.
// A collider switched off, or an object deactivated or destroyed, ends its contacts
// (exits after the next step). Switching `isTrigger` at run time ends the contacts
// of the old kind (an exit for a trigger) and starts afresh. Box2D reports nothing
// between two bodies of which neither is dynamic (a kinematic body and a static
// trigger, say).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class ShapeSink;

class Collider2D : public Component {
  KR_COMPONENT(Collider2D, Component)
 public:
  Collider2D();
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);
  // Kilograms per square unit; counts towards the body's mass with auto mass.
  float density() const { return density_; }
  void setDensity(float d);
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);

  // The body this collider is a shape of (null when static or not live).
  Rigidbody2D* attachedRigidbody() const { return attached_; }
  // Whether the collider currently has shapes in the world.
  bool isLive() const;
  // The physics layer of the collider's object.
  int layer() const;
  bool OverlapPoint(Vec2 world);
  // The world box around the live shapes; empty (all zero) when there are none.
  Rect bounds() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Emits the collider's shapes in its object's local space (offset included).
  virtual void BuildShapes(ShapeSink& sink) const = 0;
  // Subclasses call this after a change of their geometry.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  friend class ShapeSink;
  friend struct LayerRefresh;
  enum class State { Off, Pending, Attached, Static };

  Rigidbody2D* NearestBody() const;
  void Attach();
  void Detach();
  void Reattach();
  void Build();
  void Rebuild();
  void DropFixtures();
  void ApplyLayer();
  void SyncIn();
  void WakeAround();
  b2Body* HostBody() const;

  bool isTrigger_ = false;
  Vec2 offset_;
  float density_ = 1.0f;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;

  State state_ = State::Off;
  Rigidbody2D* attached_ = nullptr;
  b2Body* static_ = nullptr;  // own static body when no Rigidbody2D is above
  std::vector<b2Fixture*> fixtures_;
  bool multiShape_ = false;  // several fixtures or a chain: contacts are counted per pair
  std::uint32_t gen_ = 0;
  int listIndex_ = -1;
  std::uint64_t serial_ = 0;
  // What the shapes were built from: the scale of the object, or for a collider on
  // a child of its body's object, its whole placement relative to that object.
  Affine builtFrom_;
  Vec2 staticPos_;
  float staticRot_ = 0;
};

}  // namespace eng
