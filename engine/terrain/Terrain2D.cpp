#include "engine/terrain/Terrain2D.h"

namespace eng {

void Terrain2D::Initialize() { initialized_ = true; }

void Terrain2D::BuildGround() {
  if (!initialized_) Initialize();
  built_ = true;
}

}  // namespace eng
