/*
 * Adds a hop and a pour to the base vehicle: `moveAction` gates the hop and `missionAction` the
 * pour, so with both on a single press does both.
 */
#include "game/vehicles/Vehicle_Zeli.h"

namespace kr {

void Vehicle_Zeli::SetMissionAction(bool value) {
  VehicleBase::SetMissionAction(value);
  if (eng::MetaballSpawner* s = spawner.get(); value && s) s->ResetSpawner();
}

void Vehicle_Zeli::OnMouseDown() {
  if (eng::Rigidbody2D* rb = rigidbody2D.get(); moveAction && rb) rb->AddForce({0, kHopForce}, eng::ForceMode2D::Force);
  if (missionAction) {
    if (auto* s = spawner.get()) s->SetStop(false);
    StartCoroutine(PlayVoiceFX());
  }
}

void Vehicle_Zeli::OnMouseUp() {
  if (auto* s = spawner.get()) s->SetStop(true);
  StopAllCoroutines();
}

}  // namespace kr
