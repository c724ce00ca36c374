/*
 * Sweeps the scene's vehicles once at start; vehicles created later are not touched.
 */
#include "game/missions/Playground.h"

#include "engine/runtime/Engine.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void Playground::Start() {
  for (VehicleBase* v : eng::Engine::Get().FindObjectsOfType<VehicleBase>()) {
    v->SetMoveAction(true);
    v->SetMissionAction(true);
  }
}

}  // namespace kr
