#pragma once
// Keeps a vehicle playable whatever the child does with it. On the vehicle's root
// object, beside its chassis body:
// - tipped: lying more than `tipAngle` degrees from upright for `tipSeconds` turns
//   it upright gently where it lies (it rises a little and turns over
//   `rightingSeconds`, then drops back onto its wheels);
// - fallen out: below the level's bottom (LevelBounds) puts it back, upright and
//   still, where it last stood on the ground.
// A vehicle held still by its mission (FixBody) is left alone.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Rigidbody2D;
}

namespace kr {

class VehicleRescue : public eng::Component {
  KR_COMPONENT(VehicleRescue, eng::Component)
 public:
  float tipAngle = 60.0f;        // degrees from upright
  float tipSeconds = 2.0f;       // game time lying tipped before it is turned
  float rightingSeconds = 1.0f;  // how long the turn takes
  float rightingLift = 0.8f;     // world units it rises while turning
  float groundProbe = 2.0f;      // ground this far below its origin counts as standing on it

  bool righting() const { return rightingClock_ >= 0; }
  // Where the vehicle last stood upright on the ground (its starting place before that).
  eng::Vec2 lastGroundPosition() const { return lastGround_; }

  void Start() override;
  // Per-frame step: the fall check, the tip clock and the turn.
  void Update() override;

 private:
  eng::Rigidbody2D* body();
  bool OnGround();
  // Moves the whole vehicle (body and wheels) and stops it.
  void Place(eng::Vec2 position, float rotation);

  eng::Ref<eng::Rigidbody2D> body_;
  eng::Vec2 lastGround_;
  float tippedFor_ = 0;
  float rightingClock_ = -1;  // seconds into the turn; negative while not turning
  float fromRotation_ = 0;
  eng::Vec2 fromPosition_;
};

}  // namespace kr
