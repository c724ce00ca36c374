/*
 * Starts the fill objective with its vehicle movable and its body unfixed, then counts accepted
 * particle contacts towards completion.
 */
#include "game/missions/objectives/MissionObject_FillHolePole.h"

#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void MissionObject_FillHolePole::Mission_Start(Mission* parent) {
  MissionObject::Mission_Start(parent);
  SayLine();
  if (VehicleBase* v = targetVehicle.get()) {
    v->SetMoveAction(true);
    v->FixBody(false);
  }
}

void MissionObject_FillHolePole::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::MetaballParticle* p = RunningParticleContact(other);
  if (!p) return;
  // Sets a fixed scale instead of multiplying, so a repeated contact cannot shrink the particle
  // further.
  p->transform().setLocalScale({0.6f, 0.6f});
  completeRatio += 0.01f;
  if (completeRatio > 1.0f) CompleteObjective();
}

}  // namespace kr
