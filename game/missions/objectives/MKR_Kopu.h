#pragma once
// Kopu loads the waiting dump truck (MissionObject_LoadTruck, with Kopu's dirt).
#include "game/missions/objectives/TruckObjectives.h"

namespace kr {

class MKR_Kopu : public MissionObject_LoadTruck {
  KR_COMPONENT(MKR_Kopu, MissionObject_LoadTruck)
 public:
  static constexpr const char* checkname = "Dirt_Kopu";
  MKR_Kopu() : MissionObject_LoadTruck(checkname, DialogueBox::Kopu, "Mission_3_1") {}
};

}  // namespace kr
