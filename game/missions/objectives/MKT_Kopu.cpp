#include "game/missions/objectives/MKT_Kopu.h"

#include "game/vehicles/VehicleBase.h"

namespace kr {

KR_METHODS(MKT_Kopu, KR_BIND(MKT_Kopu, AddComplete))

void MKT_Kopu::Mission_Start(Mission* parent) {
  if (VehicleBase* v = targetVehicle.get()) v->SetMoveAction(true);
  MissionObject::Mission_Start(parent);
  SayLine();
}

void MKT_Kopu::AddComplete(float value) {
  completeRatio += value;
  // The cheer sounds even for an objective that was never started.
  if (completeRatio >= 1.0f) CompleteObjective(true);
}

}  // namespace kr
