#include "game/vehicles/Vehicle_Rumo.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

namespace kr {

KR_METHODS(Vehicle_Rumo, KR_BIND(Vehicle_Rumo, CompleteTrunkOpen), KR_BIND(Vehicle_Rumo, CompleteTrunkClose))

void Vehicle_Rumo::SetMoveAction(bool value) {
  VehicleBase::SetMoveAction(value);
  // The load keeps pouring from now on; nothing here stops it again.
  if (eng::MetaballSpawner* s = spawner.get(); value && s) s->SetStop(false);
}

void Vehicle_Rumo::SetMissionAction(bool value) {
  VehicleBase::SetMissionAction(value);
  if (!value) return;
  if (eng::Object* trunk = tf_trunk.get()) {
    eng::Ref<Vehicle_Rumo> self(this);
    eng::tween::LocalMoveX(trunk, kTrunkOutX, kTrunkMove).OnComplete([self] {
      if (Vehicle_Rumo* r = self.get()) r->CompleteTrunkOpen();
    });
  } else {
    // Without a trunk to show it, the cycle still keeps its time and reports.
    Invoke("CompleteTrunkOpen", kTrunkMove);
  }
  StartCoroutine(PlayVoiceFX());
}

void Vehicle_Rumo::CompleteTrunkOpen() {
  if (auto* s = spawner.get()) s->ChangeSize(eng::Random::Range(0.3f, 0.8f));
  if (eng::Object* trunk = tf_trunk.get()) {
    eng::Ref<Vehicle_Rumo> self(this);
    eng::tween::LocalMoveX(trunk, kTrunkHomeX, kTrunkMove).SetDelay(kTrunkWait).OnComplete([self] {
      if (Vehicle_Rumo* r = self.get()) r->CompleteTrunkClose();
    });
  } else {
    Invoke("CompleteTrunkClose", kTrunkWait + kTrunkMove);
  }
}

void Vehicle_Rumo::CompleteTrunkClose() {
  // No objective set (a playground truck): nobody to tell.
  if (eng::Component* m = missionObject.get()) m->gameObject()->SendMessage("MissionComplete");
  StopAllCoroutines();
}

}  // namespace kr
