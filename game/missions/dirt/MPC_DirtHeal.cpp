/*
 * Turns the end of a grain's life into one heal stamp at the grain's position, across all
 * destructible layers.
 */
#include "game/missions/dirt/MPC_DirtHeal.h"

#include "engine/core/Object.h"
#include "engine/destructible/DestructibleSprite.h"

namespace kr {

void MPC_DirtHeal::OnEndOfLife() {
  const eng::Vec2 at = transform().position();
  eng::DestructibleSprite::StampAll(at, Size, 0, Shape.get(), eng::Color::White(),
                                    eng::DestructibleSprite::kAllLayers, eng::StampMode::Heal);
}

}  // namespace kr
