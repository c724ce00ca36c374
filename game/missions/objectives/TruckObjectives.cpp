/*
 * Holds the start sequences of the two truck objectives, which set up the vehicles around the base
 * start and then say the line.
 */
#include "game/missions/objectives/TruckObjectives.h"

#include "engine/core/Object.h"

namespace kr {

void MissionObject_LoadTruck::Mission_Start(Mission* parent) {
  if (Vehicle_Rumo* truck = vehicle_Rumo.get()) {
    truck->FixBody(true);
    truck->transform().setPosition(transform().position());
  }
  if (VehicleBase* v = targetVehicle.get()) v->SetMissionAction(true);
  MissionObject::Mission_Start(parent);
  SayLine();
}

// Binds the method under its name, which is how the truck's message finds it.
KR_METHODS(MissionObject_DriveTruck, KR_BIND(MissionObject_DriveTruck, MissionComplete))

void MissionObject_DriveTruck::Mission_Start(Mission* parent) {
  MissionObject::Mission_Start(parent);
  if (VehicleBase* v = targetVehicle.get()) {
    v->FixBody(false);
    v->SetMoveAction(true);
  }
  SayLine();
}

}  // namespace kr
