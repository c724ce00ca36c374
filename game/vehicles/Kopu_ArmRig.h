#pragma once
// Poses Kopu's two arm pictures (boom and stick) so that they reach from the boom's
// pin on the body to the arm end that the drag moves: a two-bone reach with the
// elbow raised. Out of reach, both stretch a little along the straight line, so the
// shovel never hangs in the air. Only pictures move; the arm has no colliders.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kr {

class Kopu_ArmRig : public eng::Component {
  KR_COMPONENT(Kopu_ArmRig, eng::Component)
 public:
  // All three share one parent (the vehicle), and positions are in its space.
  eng::Ref<eng::Object> boom;   // its origin is its root pin; its tip lies along +x
  eng::Ref<eng::Object> stick;  // the same, from the elbow to the shovel pin
  eng::Ref<eng::Object> armEnd;
  float boomLength = 2.8f;   // pin to pin, in the pictures' own size
  float stickLength = 2.3f;
  float artScale = 1.0f;     // the size the pictures are drawn at

  void Start() override { Pose(); }
  void LateUpdate() override { Pose(); }
  void Pose();
};

}  // namespace kr
