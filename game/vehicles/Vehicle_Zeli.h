#pragma once
// Zeli drives with the base drive step. While its mission action is on, a press on
// the vehicle itself pours dirt until the press ends (and it talks meanwhile).
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class Vehicle_Zeli : public VehicleBase, public eng::PressReceiver {
  KR_COMPONENT(Vehicle_Zeli, VehicleBase)
 public:
  static constexpr float kHopForce = 1000.0f;

  eng::Ref<eng::MetaballSpawner> spawner;

  // Switching the job on also clears away the dirt poured before.
  void SetMissionAction(bool value) override;
  // Pressed on Zeli's own collider: a hop while it may drive, a pour during its job.
  void OnMouseDown() override;
  // That press ended, wherever the pointer went: the pour and the talk stop.
  void OnMouseUp() override;

 private:
  eng::Task PlayVoiceFX() { return VoiceLoop("Zeli"); }
};

}  // namespace kr
