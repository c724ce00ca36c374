#pragma once
// The spot an objective's vehicle has to reach (a trigger collider on this object).
// The first time that vehicle's own body arrives (not a wheel, not another vehicle),
// its job is switched on and it is snapped onto the spot, frozen there and no longer
// drivable. After that the spot stays inert. It does not ask whether its objective
// is running.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class MissionObject;
class VehicleBase;

class MissionPosition : public eng::Component, public eng::TriggerReceiver {
  KR_COMPONENT(MissionPosition, eng::Component)
 public:
  eng::Ref<MissionObject> mission;  // whose targetVehicle this spot receives
  bool active = true;

  void OnTriggerEnter2D(eng::Collider2D* other) override;

 private:
  eng::Task Reposition(eng::Ref<VehicleBase> target);
};

}  // namespace kr
