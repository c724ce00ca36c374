/*
 * Binds MissionComplete for calls by name and starts through the shared truck-driving sequence.
 */
#include "game/missions/MRT_Rumo.h"

namespace kr {

KR_METHODS(MRT_Rumo, KR_BIND(MRT_Rumo, MissionComplete))

void MRT_Rumo::Mission_Start(Mission* parent) { StartDrivingTruck(parent); }

}  // namespace kr
