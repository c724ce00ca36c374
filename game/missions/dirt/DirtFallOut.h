#pragma once
// On every dirt particle: a grain that has fallen below the level's bottom
// (LevelBounds) ends its life at once instead of falling for ever, so it goes back
// to its spawner's pool.
#include "engine/core/Component.h"

namespace kr {

class DirtFallOut : public eng::Component {
  KR_COMPONENT(DirtFallOut, eng::Component)
 public:
  // Per-frame step: below the bottom, the particle's lifetime becomes 0, which its
  // own step ends in this frame or the next.
  void Update() override;
};

}  // namespace kr
