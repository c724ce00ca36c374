#pragma once
// Keeps a vehicle playable whatever the child does with it. On the vehicle's root
// object, beside its chassis body:
// - tipped: lying more than `tipAngle` degrees from upright for `tipSeconds` turns
//   it upright gently where it lies (it rises a little and turns over
//   `rightingSeconds`, then drops back onto its wheels);
// - fallen out: below the level's bottom (LevelBounds) puts it back, upright and
//   still, where it last stood on the ground.
// - wedged while its objective is stuck: with a watch on (Watch, which each
//   objective sets at its start), no progress for `stuckSeconds` while the vehicle
//   is wedged (tilted more than `wedgeAngle`, against an end wall or another
//   vehicle, out of its working area, or sunk in a pit more than `sinkDepth` below
//   where the objective started it) hops it back, upright, to where the
//   objective started it: it rises, arcs over and lands there in `hopSeconds`, and
//   the watch's call follows (the objective says its line again).
// A vehicle held still by its mission (FixBody) is left alone.
#include <functional>
#include <vector>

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
  float stuckSeconds = 15.0f;    // wedged without progress this long: the hop back
  float wedgeAngle = 15.0f;      // degrees from upright that count as wedged
  float sinkDepth = 1.0f;        // world units below its home that count as wedged (down a pit)
  float hopSeconds = 1.2f;
  float hopHeight = 2.0f;        // how far above the straight line the hop arcs

  // Watches an objective: `progress` is read every frame (any change is progress),
  // `home` is where the hop lands, `onRescued` runs when it has landed.
  void Watch(eng::Vec2 home, std::function<float()> progress, std::function<void()> onRescued);
  void Unwatch();
  bool watching() const { return bool(progress_); }
  bool hopping() const { return hopClock_ >= 0; }
  eng::Vec2 home() const { return home_; }
  // Tilted past `wedgeAngle`, against a level's end wall or another vehicle, out of
  // the working area its vehicle keeps it in, or (while watching) down a pit below its home.
  bool Wedged();
  // How long it has been wedged without progress.
  float stuckFor() const { return stuckFor_; }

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

  // The watch's step; true while it moves the vehicle (the hop).
  bool WatchStep();

  eng::Ref<eng::Rigidbody2D> body_;
  std::function<float()> progress_;
  std::function<void()> onRescued_;
  eng::Vec2 home_;
  float lastProgress_ = 0;
  float stuckFor_ = 0;
  float freeFor_ = 0;   // not wedged this long (a short wriggle free keeps the clock)
  float hopClock_ = -1; // seconds into the hop; negative while not hopping
  eng::Vec2 hopFrom_;
  float hopFromRotation_ = 0;
  eng::Vec2 lastGround_;
  float tippedFor_ = 0;
  float rightingClock_ = -1;  // seconds into the turn; negative while not turning
  float fromRotation_ = 0;
  eng::Vec2 fromPosition_;
};

}  // namespace kr
