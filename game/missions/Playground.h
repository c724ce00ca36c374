#pragma once
// The playground's director: once the scene runs, every vehicle may drive and do
// its job at once.
#include "engine/core/Component.h"

namespace kr {

class Playground : public eng::Component {
  KR_COMPONENT(Playground, eng::Component)
 public:
  void Start() override;
};

}  // namespace kr
