/*
 * Binds MissionComplete for calls by name; starting is left to the shared truck-driving sequence.
 */
#include "game/missions/MissionObject_CarryDirt.h"

namespace kr {

KR_METHODS(MissionObject_CarryDirt, KR_BIND(MissionObject_CarryDirt, MissionComplete))

void MissionObject_CarryDirt::Mission_Start(Mission* parent) { StartDrivingTruck(parent); }

}  // namespace kr
