#pragma once
// Tiko pours into the waiting dump truck (MissionObject_LoadTruck, with Tiko's dirt).
#include "game/missions/objectives/TruckObjectives.h"

namespace kr {

class MissionObject_DropDirt : public MissionObject_LoadTruck {
  KR_COMPONENT(MissionObject_DropDirt, MissionObject_LoadTruck)
 public:
  static constexpr const char* checkname = "Dirt_Tiko";
  MissionObject_DropDirt() : MissionObject_LoadTruck(checkname, DialogueBox::Tiko, "Mission_4_1") {}
};

}  // namespace kr
