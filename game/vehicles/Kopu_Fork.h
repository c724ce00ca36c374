#pragma once
// On the tip of Kopu's shovel: touching the next dirt pile of the scene, while the
// shovel is open, scoops it (the pile shrinks away and the shovel closes).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class Vehicle_Kopu;
class PileRow;

class Kopu_Fork : public eng::Component, public eng::TriggerReceiver {
  KR_COMPONENT(Kopu_Fork, eng::Component)
 public:
  eng::Ref<Vehicle_Kopu> vehicle;
  eng::Ref<PileRow> dirts;  // unset: the scene's pile row, found at the first touch

  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

}  // namespace kr
