#pragma once
// Ground made from a shape: a polyline of surface points in the object's local space,
// listed left to right. Initialize() checks and prepares the shape, BuildGround()
// makes the physics chain (wound so bodies rest on top) and the filled ground
// drawable with its grass edge. A mission calls both, in that order, once its
// object first becomes active.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Terrain2D : public Component {
  KR_COMPONENT(Terrain2D, Component)
 public:
  // Surface points, local space, left to right. Hills, ramps, holes and ledges are
  // all just points of this line.
  std::vector<Vec2> shape;
  // How deep the soil is drawn below the lowest surface point (world units).
  float depth = 8.0f;
  // Walls at both ends of the shape, this high above the highest point (0: none).
  float wallHeight = 12.0f;
  int sortingOrder = -5;

  void Initialize();
  void BuildGround();
  bool built() const { return built_; }

 private:
  bool initialized_ = false;
  bool built_ = false;
};

}  // namespace eng
