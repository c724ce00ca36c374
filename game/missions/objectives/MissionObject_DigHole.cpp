/*
 * Starts the dig objective with a drivable vehicle, then turns each accepted particle contact into
 * progress until the ratio passes 1.
 */
#include "game/missions/objectives/MissionObject_DigHole.h"

#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void MissionObject_DigHole::Mission_Start(Mission* parent) {
  MissionObject::Mission_Start(parent);
  SayLine();
  if (VehicleBase* v = targetVehicle.get()) v->SetMoveAction(true);
}

void MissionObject_DigHole::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::MetaballParticle* p = RunningParticleContact(other);
  if (!p) return;
  eng::Transform& t = p->transform();
  t.setLocalScale(t.localScale() * 0.8f);
  p->SetLifetime(3.0f);
  completeRatio += 0.01f;
  // The test is strict: a hundred steps only bring the ratio to about 1.
  if (completeRatio > 1.0f) CompleteObjective();
}

}  // namespace kr
