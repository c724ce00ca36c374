#pragma once
// What the excavator's shovel scoops from: a row of piles taken one after the other.
// The shovel's tip asks the row about whatever it touches; the piles themselves
// belong to a mission (DirtSprites), so the shovel knows them only through this.
#include "engine/core/Component.h"

namespace kr {

class PileRow : public eng::Component {
 public:
  // Scoops the pile on `touched` when it is the row's next one, and says so. Anything
  // else touched, or a pile out of turn, gives false and changes nothing.
  virtual bool ScoopPileOn(eng::Object* touched) = 0;
};

}  // namespace kr
