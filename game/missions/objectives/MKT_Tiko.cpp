/*
 * Counts dirt particles that enter the trigger while the objective runs and moves the hole object
 * in step with the ratio, until the full ratio completes the objective.
 */
#include "game/missions/objectives/MKT_Tiko.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void MKT_Tiko::Mission_Start(Mission* parent) {
  MissionObject::Mission_Start(parent);
  SayLine();
  if (VehicleBase* v = targetVehicle.get()) v->SetMissionAction(true);
}

void MKT_Tiko::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::MetaballParticle* p = RunningParticleContact(other);
  if (!p) return;
  p->transform().setLocalScale({0.6f, 0.6f});
  // About a hundred grains fill the goal; the cap keeps the ratio from passing 1.
  completeRatio = std::min(completeRatio + 0.01f, 1.0f);
  if (eng::Object* hole = tf_hole.get()) {
    // Weighted so that the ends are exact: a full hole stands at holepos_complete.
    const float r = std::clamp(completeRatio, 0.0f, 1.0f);
    // At ratio 0.25 the height is three quarters of the start plus one quarter of the end.
    hole->transform().setLocalPosition({0, holepos_start * (1.0f - r) + holepos_complete * r});
  }
  if (completeRatio >= 1.0f) CompleteObjective();
}

}  // namespace kr
