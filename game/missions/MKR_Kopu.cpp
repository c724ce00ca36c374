/*
 * Starts the shared truck-loading sequence with the wired truck, which may be absent.
 */
#include "game/missions/MKR_Kopu.h"

namespace kr {

void MKR_Kopu::Mission_Start(Mission* parent) { StartLoadingTruck(parent, vehicle_Rumo.get()); }

}  // namespace kr
