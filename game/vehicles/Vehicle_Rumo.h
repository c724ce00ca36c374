#pragma once
// Rumo the dump truck. Switching its move action on starts its load pouring into the
// trunk; switching its mission action on runs the unloading cycle: trunk out (3 s),
// a wait (3 s), trunk back (3 s), then its objective hears "MissionComplete". Once
// started, the cycle runs to its end whatever the switches do.
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

class Vehicle_Rumo : public VehicleBase {
  KR_COMPONENT(Vehicle_Rumo, VehicleBase)
  KR_METHOD_TABLE()
 public:
  static constexpr float kTrunkOutX = -2.93f;
  static constexpr float kTrunkHomeX = -0.668f;
  static constexpr float kTrunkMove = 3.0f;
  static constexpr float kTrunkWait = 3.0f;

  eng::Ref<eng::MetaballSpawner> spawner;
  eng::Ref<eng::Object> tf_trunk;  // only its local x moves
  eng::Ref<eng::Component> missionObject;  // the objective, whose object hears "MissionComplete"

  void SetMoveAction(bool value) override;
  void SetMissionAction(bool value) override;
  // Second stage of the cycle, when the trunk is all the way out.
  void CompleteTrunkOpen();
  // Last stage, when the trunk is home again.
  void CompleteTrunkClose();
  void Start() override { VehicleBase::Start(); }

 private:
  eng::Task PlayVoiceFX() { return VoiceLoop("Rumo"); }
};

}  // namespace kr
