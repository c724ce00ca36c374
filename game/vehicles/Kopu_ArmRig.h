#pragma once
// Poses Kopu's two arm pictures (boom and stick) so that they reach from the boom's
// pin on the body to the arm end that the drag moves: a two-bone reach with the
// elbow raised. Out of reach, both stretch a little along the straight line, so the
// shovel never hangs in the air. Only pictures move; the arm has no colliders.
//
// The boom never leans back further than `maxBoomAngle` from the body's forward line:
// past it the boom's curve would lie across the cab. `OffTheCab` moves an arm end that
// asks for more straight out, away from the cab, to where the boom stays clear.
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
  float maxBoomAngle = 180.0f;  // degrees above the forward line; the cab lies beyond it

  void Start() override { Pose(); }
  void LateUpdate() override { Pose(); }
  void Pose();

  // The boom's angle (degrees, counter-clockwise from forward) that reaches an arm end
  // at `wrist` (in the vehicle's space).
  float BoomAngleFor(eng::Vec2 wrist) const;
  // `wrist` itself when the boom reaching it keeps off the cab; otherwise the nearest
  // point straight out from it (larger x, up to `maxX`) where it does.
  eng::Vec2 OffTheCab(eng::Vec2 wrist, float maxX) const;

 private:
  struct Reach {
    float boomAngle;  // radians
    float stretch;    // 1 within reach
  };
  Reach Solve(eng::Vec2 wrist) const;
};

}  // namespace kr
