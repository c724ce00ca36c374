/*
 * Turns each entry of obj_fork into an opening request and a scored message. PlayShovel ignores
 * the request if the shovel is already open, but the worth is still sent.
 */
#include "game/vehicles/Kopu_Dest.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "game/missions/Mission.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace kr {

void Kopu_Dest::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other || !obj_fork || other->gameObject() != obj_fork.get()) return;
  if (auto* v = vehicle.get()) v->PlayShovel(true);
  const float worth = eng::Random::Range(0.1f, 0.3f);
  if (MissionObject* m = missionObj.get()) m->gameObject()->SendMessage("AddComplete", worth);
}

}  // namespace kr
