#include "game/vehicles/Rumo_TrunkTip.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"

namespace kr {

float Rumo_TrunkTip::progress() const {
  const auto* t = trunk.get();
  if (!t || homeX == outX) return 0;
  return eng::Clamp01((t->transform().localPosition().x - homeX) / (outX - homeX));
}

void Rumo_TrunkTip::Pose() {
  const auto* t = trunk.get();
  if (!t) return;
  const float slid = t->transform().localPosition().x - homeX;
  const float p = progress();
  // Undo most of the slide inside the trunk, so the bed itself rolls back only a little.
  transform().setLocalPosition({bedHome.x - slid * (1 - keepSlide), bedHome.y});
  transform().setLocalRotation(maxTilt * p);
  if (eng::Collider2D* gate = tailgate.get()) {
    const bool shut = p < tailgateOpensAt;
    if (gate->enabled() != shut) gate->SetEnabled(shut);
  }
}

}  // namespace kr
