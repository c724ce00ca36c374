#include "game/core/LevelBounds.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Engine.h"

namespace kr {

namespace {
// Enabled bounds in the order they were enabled; a component leaves it when it is
// disabled, which the engine also does before destroying it. Emptied with the
// process statics (tests start each engine afresh).
std::vector<LevelBounds*>& Enabled() {
  static std::vector<LevelBounds*>* list = [] {
    auto* l = new std::vector<LevelBounds*>();
    eng::RegisterStaticReset([l] { l->clear(); });
    return l;
  }();
  return *list;
}
}  // namespace

LevelBounds* LevelBounds::Current() { return Enabled().empty() ? nullptr : Enabled().front(); }

bool LevelBounds::FallenOut(float worldY) {
  const LevelBounds* b = Current();
  return b && worldY < b->bottom;
}

void LevelBounds::OnEnable() {
  auto& l = Enabled();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void LevelBounds::OnDisable() {
  auto& l = Enabled();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

}  // namespace kr
