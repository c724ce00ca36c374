#pragma once
// Two physics layers that never touch each other, set once when the component is
// created (for example dirt that must fall through a vehicle's own parts). The
// setting is process-wide and stays after the component goes.
#include "engine/core/Component.h"

namespace kr {

class IgnorePhysicLayer : public eng::Component {
  KR_COMPONENT(IgnorePhysicLayer, eng::Component)
 public:
  int first = 0;
  int second = 0;

  void Awake() override;
};

}  // namespace kr
