/*
 * Lifts the picture along half a sine wave per period, driven by summed frame time.
 */
#include "game/missions/markers/SpotMarker.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"

namespace kr {

void SpotMarker::Update() {
  eng::Object* p = picture.get();
  if (!p) return;
  clock_ += eng::Time::deltaTime();
  // With a period of 0.9, a clock of 2.25 gives phase 0.5, the top.
  const float phase = period > 0 ? std::fmod(clock_, period) / period : 0;
  const float hop = std::sin(phase * 3.14159265f);  // 0 at the landing, 1 at the top
  p->transform().setLocalPosition({p->transform().localPosition().x, restHeight + bounce * hop});
}

}  // namespace kr
