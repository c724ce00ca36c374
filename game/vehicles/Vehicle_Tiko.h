#pragma once
// Tiko pours dirt while it drives. It drives under its mission action, with a drive
// step of its own: the pour runs while a drive press is held, either way, and stops
// when the press ends.
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

class Vehicle_Tiko : public VehicleBase {
  KR_COMPONENT(Vehicle_Tiko, VehicleBase)
 public:
  eng::Ref<eng::MetaballSpawner> spawner;

  void SetMissionAction(bool value) override;
  // Always leaves the mission action on; the engine sound follows the value.
  void SetMoveAction(bool value) override;
  // Per-frame step: the truck's own drive step (the base one is not run).
  void Update() override;

 private:
  eng::Task PlayVoiceFX() { return VoiceLoop("Tiko"); }
};

}  // namespace kr
