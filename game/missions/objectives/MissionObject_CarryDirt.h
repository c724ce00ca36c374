#pragma once
// Rumo carries Tiko's load to its spot (MissionObject_DriveTruck).
#include "game/missions/objectives/TruckObjectives.h"

namespace kr {

class MissionObject_CarryDirt : public MissionObject_DriveTruck {
  KR_COMPONENT(MissionObject_CarryDirt, MissionObject_DriveTruck)
 public:
  MissionObject_CarryDirt() : MissionObject_DriveTruck("Mission_4_2") {}
};

}  // namespace kr
