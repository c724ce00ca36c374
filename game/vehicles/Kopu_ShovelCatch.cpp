#include "game/vehicles/Kopu_ShovelCatch.h"

#include "engine/core/Object.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/Collider2D.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace kr {

void Kopu_ShovelCatch::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other || !vehicle) return;
  if (eng::MetaballParticle* p = other->gameObject()->GetComponent<eng::MetaballParticle>()) vehicle->CollisionMetaball(p);
}

}  // namespace kr
