#pragma once
// The six mission classes: they differ by name and share the mission's walk.
#include "game/missions/Mission.h"

namespace kr {

#define KR_MISSION_CLASS(Name)     \
  class Name : public Mission {    \
    KR_COMPONENT(Name, Mission)    \
  };
KR_MISSION_CLASS(Mission_DigAndFill)
KR_MISSION_CLASS(Mission_Kopu_Tiko)
KR_MISSION_CLASS(Mission_Kopu_Rumo)
KR_MISSION_CLASS(Mission_DropAndCarry)
KR_MISSION_CLASS(Mission_Rumo_Tiko)
KR_MISSION_CLASS(Mission_Zeli)
#undef KR_MISSION_CLASS

}  // namespace kr
