#pragma once
// A dirt particle that, when its life ends, paints the destructible ground back in
// where it came to rest: dirt poured into a dug hole fills the hole again.
#include <memory>

#include "engine/core/Math.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/render/Texture.h"

namespace kr {

class MPC_DirtHeal : public eng::MetaballParticle {
  KR_COMPONENT(MPC_DirtHeal, eng::MetaballParticle)
 public:
  eng::Vec2 Size{1, 1};                 // of the heal stamp, world units
  std::shared_ptr<eng::Texture> Shape;  // whose alpha is the stamp's shape

  void OnEndOfLife() override;
};

}  // namespace kr
