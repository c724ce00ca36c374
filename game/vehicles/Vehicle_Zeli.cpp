#include "game/vehicles/Vehicle_Zeli.h"

namespace kr {

void Vehicle_Zeli::SetMissionAction(bool value) {
  VehicleBase::SetMissionAction(value);
  if (value && spawner) spawner->ResetSpawner();
}

void Vehicle_Zeli::OnMouseDown() {
  if (moveAction && rigidbody2D) rigidbody2D->AddForce({0, kHopForce}, eng::ForceMode2D::Force);
  if (missionAction) {
    if (spawner) spawner->SetStop(false);
    StartCoroutine(PlayVoiceFX());
  }
}

void Vehicle_Zeli::OnMouseUp() {
  if (spawner) spawner->SetStop(true);
  StopAllCoroutines();
}

}  // namespace kr
