#pragma once
// On the dump zone (a trigger): the shovel tip entering it opens Kopu's shovel and
// tells the objective how much that forkful was worth ("AddComplete", 0.1 to 0.3),
// whether or not the shovel held anything.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class Vehicle_Kopu;

class Kopu_Dest : public eng::Component, public eng::TriggerReceiver {
  KR_COMPONENT(Kopu_Dest, eng::Component)
 public:
  eng::Ref<eng::Object> obj_fork;
  eng::Ref<Vehicle_Kopu> vehicle;
  eng::Ref<eng::Component> missionObj;  // the objective, whose object hears "AddComplete"

  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;
  // A full shovel whose tip is already inside (it closed there, or came in while
  // still opening) dumps as soon as it has closed, as if it had just come in:
  // before, the child had to take it out of the zone and back in, which no one
  // guesses, and the mission stood still.
  void Update() override;

 private:
  void Dump();
  bool forkInside_ = false;
};

}  // namespace kr
