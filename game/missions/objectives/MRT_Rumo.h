#pragma once
// Rumo carries a load to its spot (MissionObject_DriveTruck).
#include "game/missions/objectives/TruckObjectives.h"

namespace kr {

class MRT_Rumo : public MissionObject_DriveTruck {
  KR_COMPONENT(MRT_Rumo, MissionObject_DriveTruck)
 public:
  MRT_Rumo() : MissionObject_DriveTruck("Mission_5_1") {}
};

}  // namespace kr
