#pragma once
// Joints between the Rigidbody2D on the joint's own object and a connected body
// (or, with none set, a fixed point in the world). Anchors are in each object's
// local space (scaled with it); with `autoConfigureConnectedAnchor` on, the
// connected anchor is placed under the joint's anchor when the joint is made.
// A joint is made as soon as both bodies exist (at the latest before the next
// world step) and ends when either body goes.
//
// Motor convention: speeds are in degrees per second, and a POSITIVE speed turns the
// connected body CLOCKWISE relative to the joint's own body, as seen on screen (y
// up). With the joint on a chassis and the wheel connected, a positive speed rolls
// the vehicle to the right. Box2D counts counter-clockwise in radians per second,
// so the physics layer hands it −speed × π/180. Torques are in newton-metres.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class b2Joint;

namespace eng {

class Rigidbody2D;
struct JointBuild;

struct JointMotor2D {
  float motorSpeed = 0;         // degrees per second, clockwise positive
  float maxMotorTorque = 10000;  // newton-metres
};

struct JointSuspension2D {
  float dampingRatio = 0.7f;
  float frequency = 2.0f;  // hertz; 0 holds the wheel rigidly on its axle
  float angle = 90.0f;     // of the suspension axis, degrees in the joint body's frame (90: up)
};

struct JointAngleLimits2D {
  float min = 0, max = 0;  // degrees, clockwise positive like the motor
};

class Joint2D : public Component {
  KR_COMPONENT(Joint2D, Component)
 public:
  ~Joint2D() override;

  Rigidbody2D* connectedBody() const { return connected_.get(); }
  void setConnectedBody(Rigidbody2D* rb);
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 local);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(Vec2 local);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void setAutoConfigureConnectedAnchor(bool on);
  // Whether the two joined bodies collide with each other.
  bool enableCollision() const { return collide_; }
  void setEnableCollision(bool on);

  // Whether the Box2D joint exists now.
  bool isConnected() const { return Live() != nullptr; }
  b2Joint* joint() const { return Live(); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual b2Joint* Create(const JointBuild& b) = 0;
  // Pushes the settings that may change on a live joint (motor, suspension).
  virtual void Refresh() {}
  // Remakes the joint after a change that Box2D cannot apply in place.
  void Remake();
  b2Joint* Live() const;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  bool TryCreate();
  void Release();

  Ref<Rigidbody2D> connected_;
  bool hasConnected_ = false;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool collide_ = false;
  b2Joint* joint_ = nullptr;
  std::uint32_t gen_ = 0;
  int listIndex_ = -1;
};

// A joint that can drive its connected body (wheels, hinges).
class MotorJoint2D : public Joint2D {
  KR_COMPONENT(MotorJoint2D, Joint2D)
 public:
  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  // Handing a motor to the joint also switches the motor on.
  void setMotor(JointMotor2D m);

 protected:
  bool useMotor_ = false;
  JointMotor2D motor_;
};

// A wheel on a sprung axle, with an optional motor.
class WheelJoint2D : public MotorJoint2D {
  KR_COMPONENT(WheelJoint2D, MotorJoint2D)
 public:
  JointSuspension2D suspension() const { return suspension_; }
  void setSuspension(JointSuspension2D s);
  // The connected body's turn relative to the own body, degrees per second, clockwise positive.
  float jointSpeed() const;
  float jointTranslation() const;

 protected:
  b2Joint* Create(const JointBuild& b) override;
  void Refresh() override;

 private:
  JointSuspension2D suspension_;
};

// A pin about the anchor, with an optional motor and angle limits.
class HingeJoint2D : public MotorJoint2D {
  KR_COMPONENT(HingeJoint2D, MotorJoint2D)
 public:
  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool on);
  JointAngleLimits2D limits() const { return limits_; }
  void setLimits(JointAngleLimits2D l);
  // Relative to the pose when the joint was made; clockwise positive.
  float jointAngle() const;
  float jointSpeed() const;

 protected:
  b2Joint* Create(const JointBuild& b) override;
  void Refresh() override;

 private:
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
};

// Holds the two bodies in the pose they had when the joint was made.
class FixedJoint2D : public Joint2D {
  KR_COMPONENT(FixedJoint2D, Joint2D)
 public:
  // 0: rigid; otherwise a spring on the angle.
  float frequency() const { return frequency_; }
  void setFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void setDampingRatio(float r);

 protected:
  b2Joint* Create(const JointBuild& b) override;
  void Refresh() override;

 private:
  float frequency_ = 0;
  float dampingRatio_ = 0;
};

}  // namespace eng
