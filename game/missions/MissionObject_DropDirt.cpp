/*
 * Starts the shared truck-loading sequence; a null truck skips only the freezing and placing.
 */
#include "game/missions/MissionObject_DropDirt.h"

namespace kr {

void MissionObject_DropDirt::Mission_Start(Mission* parent) { StartLoadingTruck(parent, vehicle_Rumo.get()); }

}  // namespace kr
