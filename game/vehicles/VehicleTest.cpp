/*
 * Sets a fixed motor on the listed joints when the key goes down and turns their motors off when
 * it is let go.
 */
#include "game/vehicles/VehicleTest.h"

#include "engine/runtime/Engine.h"
#include "engine/input/Input.h"

namespace kr {

void VehicleTest::Update() {
  const eng::Input& in = eng::Engine::Get().input();
  if (in.GetKeyDown(kKey)) {
    for (auto& w : wheels)
      if (eng::WheelJoint2D* j = w.get()) j->setMotor({150.0f, 10000.0f});
  }
  if (!in.GetKey(kKey) && wasHeld) {
    for (auto& w : wheels)
      if (eng::WheelJoint2D* j = w.get()) j->setUseMotor(false);
  }
  // Stored last, because the release test above needs the previous frame's value.
  wasHeld = in.GetKey(kKey);
}

}  // namespace kr
