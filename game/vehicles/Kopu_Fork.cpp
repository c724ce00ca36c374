#include "game/vehicles/Kopu_Fork.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "game/vehicles/PileRow.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace kr {

void Kopu_Fork::OnTriggerEnter2D(eng::Collider2D* other) {
  Vehicle_Kopu* kopu = vehicle.get();
  // A closed shovel has its load already; piles are not even asked then.
  if (!kopu || !kopu->preopen || !other) return;
  // A mission that did not wire its pile row gets the scene's one.
  if (!dirts) dirts = eng::Engine::Get().FindObjectOfType<PileRow>();
  if (PileRow* row = dirts.get(); row && row->ScoopPileOn(other->gameObject())) kopu->PlayShovel(false);
}

}  // namespace kr
