#pragma once
// A keyboard driver for trying a vehicle out in a test scene: hold the right arrow and
// the listed wheels turn. It works on the joints alone and leaves the vehicle's own
// switches untouched.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint2D.h"

namespace kr {

class VehicleTest : public eng::Component {
  KR_COMPONENT(VehicleTest, eng::Component)
 public:
  static constexpr const char* kKey = "Right";

  std::vector<eng::Ref<eng::WheelJoint2D>> wheels;

  void Update() override;

 private:
  bool wasHeld = false;  // the input reports presses and holds; a release is a hold that ended
};

}  // namespace kr
