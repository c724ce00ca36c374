#pragma once
// A drivable character vehicle: a chassis body, wheels on motorised wheel joints, a
// skeleton drawn through an animation state machine, and a looping engine sound.
// The mission objectives flip two switches on it: the move action lets the child
// drive (hold a press on either half of the screen), the mission action enables the
// vehicle's own job, which each concrete vehicle defines.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/skeleton/AnimationStateMachine.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace kr {

class VehicleBase : public eng::Component {
  KR_COMPONENT(VehicleBase, eng::Component)
  KR_METHOD_TABLE()
 public:
  static constexpr float kDriveSpeed = 1000.0f;      // degrees per second at the wheels
  static constexpr float kMotorTorque = 10000.0f;    // enough to brake hard at speed 0
  static constexpr const char* kEngineClip = "AudioFiles/TRUCK_Idle_02_loop_mono";

  // The chassis body; may be absent (then no freezing, and the engine pitch stays 1).
  eng::Ref<eng::Rigidbody2D> rigidbody2D;
  bool moveAction = false;
  // A drive press is being held. Survives a switch-off of the move action on purpose:
  // a press released meanwhile is only noticed once driving is allowed again.
  bool move = false;
  // Where driving keeps the vehicle: world x that its solid outline (chassis and
  // wheels) stays between. A hold toward an edge it has reached brakes instead, so
  // a vehicle is never pressed into a wall or off its working area by its own
  // driving. The level's end walls (LevelBounds) bound it as well; an objective
  // narrows it to its working area while it runs (and widens it again after).
  float areaLeft = -1e9f, areaRight = 1e9f;

  // The state machine on the vehicle's own object, looked up once.
  eng::AnimationStateMachine* animator();
  // Every wheel joint on the vehicle and its active descendants, collected once.
  const std::vector<eng::Ref<eng::WheelJoint2D>>& Wheels();
  // The engine sound, made on first use. Every access re-reads the effects switch.
  eng::AudioSource* as_Engine();

  // Jumps the state machine to the named state at once ("positive" on a met goal).
  void PlayAnimation(std::string ani);
  // Holds the chassis where it stands, or releases every constraint of its body.
  void FixBody(bool fix);

  virtual void SetMoveAction(bool value);
  bool GetMoveAction() const { return moveAction; }
  virtual void SetMissionAction(bool value);
  bool GetMissionAction() const { return missionAction; }

  // Per-frame step: the drive step.
  void Update() override;
  // First activation: rebuilds the skeleton from its data.
  void Start() override;

  const eng::JointMotor2D& currentMotor() const { return motor; }
  // The wheel speed a hold toward `dir` (-1 left, +1 right) gives: kDriveSpeed that
  // way, or 0 once the vehicle has reached the edge of where it may drive.
  float DriveSpeed(float dir);
  // The world boxes of its body: the solid colliders on its chassis and wheel objects
  // (those that carry a rigid body), not its tools.
  std::vector<eng::Rect> BodyOutlines() const;
  // The world x span of BodyOutlines (x the left, y the right; x > y when none).
  eng::Vec2 SpanX() const;
  // Another enabled vehicle whose body comes within `gap` of this one's; with `dir`
  // (-1 left, +1 right), only one lying that way from this one's centre.
  VehicleBase* TouchingOtherVehicle(float gap, float dir = 0) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Reads the held press and turns every wheel toward its side of the screen.
  void DriveStep();
  // The one motor value, as it is now, to every wheel.
  void HandMotorToWheels();
  // While a message box shows, touches are its own: a drive press held is let go
  // (the wheels brake) and true is returned; the vehicle takes no touch then.
  bool TouchesHeldOff();
  // A frame task that speaks a random line of the vehicle's voice folder every 2 to
  // 4 seconds until the vehicle stops its tasks.
  eng::Task VoiceLoop(std::string voiceFolder);

  eng::JointMotor2D motor{0, kMotorTorque};
  bool missionAction = false;

 private:
  eng::SkeletonAnimation* skeletonAnimation();
  // The colliders BodyOutlines measures (those on an object with a rigid body), found
  // again only when colliders came or went (eng::PhysicsWorld::ListEdits): the
  // rescue and the drive ask for the outlines of every vehicle every frame.
  const std::vector<eng::Collider2D*>& BodyColliders() const;
  mutable std::vector<eng::Collider2D*> bodyColliders_;
  mutable std::uint64_t bodyCollidersAt_ = ~0ull;

  eng::Ref<eng::SkeletonAnimation> sa;
  eng::Ref<eng::AnimationStateMachine> ani;
  std::vector<eng::Ref<eng::WheelJoint2D>> wheels;
  bool wheelsFetched = false;
  eng::Ref<eng::AudioSource> as_engine;
};

// "AudioFiles/voices/FX/{vehicle}/VoiceFX_00n" for n in 1..3.
std::string VoiceFXPath(const std::string& vehicle, int n);

}  // namespace kr
