/*
 * Enables the target vehicle's mission action before the base start, then says the line.
 */
#include "game/missions/objectives/MRT_Tiko.h"

#include "game/vehicles/VehicleBase.h"

namespace kr {

void MRT_Tiko::Mission_Start(Mission* parent) {
  if (VehicleBase* v = targetVehicle.get()) v->SetMissionAction(true);
  MissionObject::Mission_Start(parent);
  SayLine();
}

}  // namespace kr
