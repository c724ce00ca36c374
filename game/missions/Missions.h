#pragma once
// The six mission classes: they differ by name; each builds its ground when its
// object first becomes active (after StartMission has run, in the engine's order).
#include "game/missions/Mission.h"

namespace kr {

#define KR_MISSION_CLASS(Name)                 \
  class Name : public Mission {                \
    KR_COMPONENT(Name, Mission)                \
                                               \
   public:                                     \
    void Start() override { BuildTerrains(); } \
  };
KR_MISSION_CLASS(Mission_DigAndFill)
KR_MISSION_CLASS(Mission_Kopu_Tiko)
KR_MISSION_CLASS(Mission_Kopu_Rumo)
KR_MISSION_CLASS(Mission_DropAndCarry)
KR_MISSION_CLASS(Mission_Rumo_Tiko)
KR_MISSION_CLASS(Mission_Zeli)
#undef KR_MISSION_CLASS

}  // namespace kr
