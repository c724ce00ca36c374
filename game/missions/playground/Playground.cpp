#include "game/missions/playground/Playground.h"

#include "engine/runtime/Engine.h"
#include "game/vehicles/VehicleBase.h"
#include "game/vehicles/VehicleRescue.h"

namespace kr {

void Playground::Start() {
  for (VehicleBase* v : eng::Engine::Get().FindObjectsOfType<VehicleBase>()) {
    v->SetMoveAction(true);
    v->SetMissionAction(true);
    // No goal here, so nothing counts as progress: a vehicle wedged long enough (in
    // the pit, against a wall or another vehicle) hops back to where it started.
    if (auto* rescue = v->GetComponent<VehicleRescue>())
      rescue->Watch(v->transform().position(), [] { return 0.0f; }, nullptr);
  }
}

}  // namespace kr
