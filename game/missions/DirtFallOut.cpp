/*
 * Each frame, ends the life of a metaball particle whose height LevelBounds::FallenOut reports as
 * out of the level.
 */
#include "game/missions/DirtFallOut.h"

#include "engine/core/Object.h"
#include "engine/particles/MetaballSpawner.h"
#include "game/missions/LevelBounds.h"

namespace kr {

void DirtFallOut::Update() {
  if (!LevelBounds::FallenOut(transform().position().y)) return;
  if (auto* p = GetComponent<eng::MetaballParticle>())
    if (p->lifetime() != 0) p->SetLifetime(0);
}

}  // namespace kr
