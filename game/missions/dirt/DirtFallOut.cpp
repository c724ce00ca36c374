#include "game/missions/dirt/DirtFallOut.h"

#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "game/core/LevelBounds.h"

namespace kr {

void DirtFallOut::Update() {
  // A grain is a root: its height is its local one, without the matrix.
  const eng::Transform& t = transform();
  if (!LevelBounds::FallenOut(t.parent() ? t.position().y : t.localPosition().y)) return;
  if (auto* p = GetComponent<eng::MetaballParticle>())
    if (p->lifetime() != 0) p->SetLifetime(0);
}

}  // namespace kr
