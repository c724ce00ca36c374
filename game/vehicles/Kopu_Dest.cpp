/*
 * Reports a dump to the objective when the fork enters the zone, and also from Update when the
 * fork is already inside and the shovel has finished closing during a mission action.
 */
#include "game/vehicles/Kopu_Dest.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace kr {

void Kopu_Dest::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other || !obj_fork || other->gameObject() != obj_fork.get()) return;
  forkInside_ = true;
  Dump();
}

void Kopu_Dest::OnTriggerExit2D(eng::Collider2D* other) {
  if (other && obj_fork && other->gameObject() == obj_fork.get()) forkInside_ = false;
}

void Kopu_Dest::Update() {
  Vehicle_Kopu* v = vehicle.get();
  if (forkInside_ && v && v->GetMissionAction() && !v->preopen && !v->closeTaskRunning()) Dump();
}

void Kopu_Dest::Dump() {
  // The objective is told its share even when no vehicle is wired.
  if (auto* v = vehicle.get()) v->PlayShovel(true);
  const float worth = eng::Random::Range(0.1f, 0.3f);
  if (eng::Component* m = missionObj.get()) m->gameObject()->SendMessage("AddComplete", worth);
}

}  // namespace kr
