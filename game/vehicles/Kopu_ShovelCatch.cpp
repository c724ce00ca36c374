/*
 * Passes a metaball particle that enters the trigger to the wired excavator, and ignores other
 * colliders or a missing vehicle.
 */
#include "game/vehicles/Kopu_ShovelCatch.h"

#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Collider2D.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace kr {

void Kopu_ShovelCatch::OnTriggerEnter2D(eng::Collider2D* other) {
  Vehicle_Kopu* kopu = vehicle.get();
  if (!other || !kopu) return;
  if (eng::MetaballParticle* p = other->gameObject()->GetComponent<eng::MetaballParticle>()) kopu->CollisionMetaball(p);
}

}  // namespace kr
