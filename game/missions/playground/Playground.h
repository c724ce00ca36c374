#pragma once
// The playground's director: once the scene runs, every vehicle may drive and do
// its job at once, and each is watched for being stuck (VehicleRescue), with where it
// started as its way home.
#include "engine/core/Component.h"

namespace kr {

class Playground : public eng::Component {
  KR_COMPONENT(Playground, eng::Component)
 public:
  void Start() override;
};

}  // namespace kr
