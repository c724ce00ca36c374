#pragma once
// Shows Rumo's unloading: the trunk object slides by the cycle's long way (its local
// x), and this bed inside it turns that slide into a short roll backwards and a tip
// about the bed's rear hinge, so the load spills out behind the truck instead of the
// trunk floating off the chassis. The tailgate gives way once the bed tips.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Collider2D;
}

namespace kr {

class Rumo_TrunkTip : public eng::Component {
  KR_COMPONENT(Rumo_TrunkTip, eng::Component)
 public:
  eng::Ref<eng::Object> trunk;          // the sliding trunk this bed sits in
  eng::Ref<eng::Collider2D> tailgate;   // holds the load in while the bed is level
  float homeX = -0.668f, outX = -2.93f;  // the trunk's slide, from home to all the way out
  eng::Vec2 bedHome;                    // this bed's place in the trunk when home
  float keepSlide = 0.1f;               // how much of the slide the bed really travels
  float maxTilt = 50.0f;                // degrees, counter-clockwise, all the way out
  float tailgateOpensAt = 0.15f;        // of the slide

  // 0 home .. 1 all the way out.
  float progress() const;
  void Start() override { Pose(); }
  void LateUpdate() override { Pose(); }
  void Pose();
};

}  // namespace kr
