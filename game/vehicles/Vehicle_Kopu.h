#pragma once
// Kopu the excavator. Drives like every vehicle; while its mission action is on the
// end of its arm follows the held press inside a box. Its shovel closes (scoops) on
// the next dirt pile or on the 20th caught loose particle that is not its own, and
// opens (dumps, with a short pour from its spawner) in the dump zone. It says a short
// line whenever the shovel starts to move, at most once every 3 seconds. Inside the
// box the arm end keeps out where its rig says the boom would lie across the cab.
#include "engine/core/Math.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Collider2D.h"
#include "game/vehicles/Kopu_ArmRig.h"
#include "game/vehicles/VehicleBase.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class Vehicle_Kopu : public VehicleBase, public eng::PressReceiver {
  KR_COMPONENT(Vehicle_Kopu, VehicleBase)
  KR_METHOD_TABLE()
 public:
  static constexpr const char* kOwnDirt = "Dirt_Kopu";
  static constexpr int kScoopCount = 20;  // caught foreign particles that fill the shovel
  static constexpr float kOpenAngle = -25.0f;
  static constexpr float kCloseAngle = -120.0f;
  static constexpr float kArmMinX = 2.5f, kArmMaxX = 6.5f;
  static constexpr float kArmFollow = 0.1f;  // of the remaining distance, each frame
  static constexpr float kHopForce = 1000.0f;
  static constexpr float kVoiceGuard = 3.0f;

  eng::Ref<eng::Object> tf_shovel;   // turns about its z axis
  eng::Ref<eng::Object> tf_arm;      // the arm end that follows the drag
  eng::Ref<Kopu_ArmRig> armRig;      // poses the arm's pictures; keeps the arm end off the cab
  eng::Ref<eng::MetaballSpawner> spawner;
  eng::Ref<eng::Collider2D> collider_shovel;  // a trigger while open, solid while closed
  // The physics layers the shovel's object takes while open and while closed.
  int shovelLayerOpen = 0;
  int shovelLayerClosed = 0;
  eng::Vec2 curMousePos;
  float shovellimit_y_min = -0.4f;
  float shovellimit_y_max = 2.0f;
  eng::Ref<eng::Object> tf_dirtimg;  // the dirt in the shovel; only its height changes
  int colMeta = 0;
  bool preopen = true;
  bool isPlayVoice = false;

  // Requests a shovel state; asking for the last requested one does nothing.
  void PlayShovel(bool open);
  void CollisionDest() { PlayShovel(true); }
  // One loose dirt particle touched the shovel.
  void CollisionMetaball(eng::MetaballParticle* particle);

  bool openTaskRunning() const { return openTask.Running(); }
  bool closeTaskRunning() const { return closeTask.Running(); }

  // Per-frame step: the drive step, then the arm step.
  void Update() override;
  // A press on the excavator itself makes it hop while it may drive.
  void OnMouseDown() override;

 private:
  void ArmStep();
  eng::Task AnimateShovelOpen();
  eng::Task AnimateShovelClose();
  void PlayVoiceFX();
  void CheckVoiceFX() { isPlayVoice = false; }

  eng::TaskHandle closeTask;
  eng::TaskHandle openTask;
};

// The shorter way from one angle to another, at t in 0..1 (degrees).
float ShovelAngle(float from, float to, float t);

}  // namespace kr
