#pragma once
// A row of dirt piles that the excavator scoops one after the other, in the order
// of `dirts`. Scooped piles grow back 3 seconds after the latest scoop (unless
// `heal` is off), so the excavator never runs out of dirt.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/vehicles/PileRow.h"

namespace kr {

class DirtSprites : public PileRow {
  KR_COMPONENT(DirtSprites, PileRow)
  KR_METHOD_TABLE()
 public:
  // Scene wiring: the piles in scooping order.
  std::vector<eng::Ref<DirtSprite>> dirts;
  int curIndex = 0;  // the only pile that may be scooped next
  bool heal = true;

  // True when `ds` was the next pile in order and has now been scooped; any other
  // pile, or any pile once all are scooped, gives false and changes nothing.
  bool PickDirt(DirtSprite* ds);
  // The excavator's shovel touched `touched`: PickDirt of the pile on it, if any.
  bool ScoopPileOn(eng::Object* touched) override;
  // Grows every pile back and restarts the order (a deferred call by name).
  void HealDirt();

  static constexpr float kHealDelay = 3.0f;
};

}  // namespace kr
