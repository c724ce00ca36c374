/*
 * Catches an objective's vehicle when it touches this trigger: the handler filters the collider,
 * switches the vehicle's job on and starts the coroutine that parks it here.
 */
#include "game/missions/MissionPosition.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "game/missions/MissionObject.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void MissionPosition::OnTriggerEnter2D(eng::Collider2D* other) {
  MissionObject* objective = mission.get();
  if (!active || !other || !objective) return;
  VehicleBase* v = objective->targetVehicle.get();
  if (!v || other->gameObject() != v->gameObject()) return;
  v->SetMissionAction(true);
  StartCoroutine(Reposition(v));
  // Cleared only after a match, so other colliders passing through leave the spot armed.
  active = false;
}

eng::Task MissionPosition::Reposition(eng::Ref<VehicleBase> target) {
  if (VehicleBase* v = target.get()) {
    v->transform().setPosition(transform().position());
    v->transform().setRotation(transform().rotation());
    v->FixBody(true);
    v->SetMoveAction(false);
  }
  co_await eng::NextFrame{};
}

}  // namespace kr
