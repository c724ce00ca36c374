#include "game/missions/dirt/DirtSprites.h"

#include "engine/core/Object.h"

namespace kr {

KR_METHODS(DirtSprites, KR_BIND(DirtSprites, HealDirt))

bool DirtSprites::PickDirt(DirtSprite* ds) {
  if (curIndex < 0 || curIndex >= int(dirts.size())) return false;
  if (!ds || dirts[std::size_t(curIndex)].get() != ds) return false;
  ++curIndex;
  ds->SetActive(false);
  if (heal) {
    // Each scoop pushes the regrowth back: it comes 3 s after the latest one.
    CancelInvoke();
    Invoke("HealDirt", kHealDelay);
  }
  return true;
}

bool DirtSprites::ScoopPileOn(eng::Object* touched) {
  DirtSprite* ds = touched ? touched->GetComponent<DirtSprite>() : nullptr;
  return ds && PickDirt(ds);
}

void DirtSprites::HealDirt() {
  for (auto& d : dirts)
    if (DirtSprite* ds = d.get()) ds->SetActive(true);
  curIndex = 0;
}

}  // namespace kr
