#pragma once
// On the object of Kopu's shovel collider: loose dirt particles that enter the open
// shovel are handed to the excavator, which counts the foreign ones toward a scoop.
// (A closed shovel is solid and catches nothing this way.)
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class Vehicle_Kopu;

class Kopu_ShovelCatch : public eng::Component, public eng::TriggerReceiver {
  KR_COMPONENT(Kopu_ShovelCatch, eng::Component)
 public:
  eng::Ref<Vehicle_Kopu> vehicle;

  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

}  // namespace kr
