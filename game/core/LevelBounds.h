#pragma once
// The level's floor for things that fall out of it: below `bottom` (world y) a dirt
// grain expires at once (DirtFallOut) and a vehicle is put back where it last stood
// on the ground (VehicleRescue). A mission puts one on its object and sets the
// bottom below its lowest ground (Terrain2D::BottomY gives the soil's bottom).
// `left` and `right` are where the ground ends (its end walls): no vehicle is driven
// into them (VehicleBase).
#include "engine/core/Component.h"

namespace kr {

class LevelBounds : public eng::Component {
  KR_COMPONENT(LevelBounds, eng::Component)
 public:
  float bottom = -50.0f;
  float left = -1e9f, right = 1e9f;

  // The first enabled one in the scene, or null (then nothing counts as fallen out).
  static LevelBounds* Current();
  // Whether a world height lies below the current level's bottom.
  static bool FallenOut(float worldY);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace kr
