#pragma once
// Dirt grains that settle into the ground (see Rigidbody2D::canSettle): a step hook
// of the physics world, hooked in when the first body may settle.
//
// After each world step: a grain that a moving or driven body pushes gets up, and
// the push goes on through every grain touching a pushed one; a grain that has lain
// still long enough on something at rest settles. A grain that gets up or goes
// away takes the grains resting on it with it, up the heap.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace eng {

class Rigidbody2D;

class GrainSettling final : public PhysicsStepHook {
 public:
  // The settling of this world, hooked in on first use.
  static GrainSettling& Of(PhysicsWorld& world);

  void AfterStep(PhysicsWorld& world, float dt) override;

 private:
  // Whether a body shoves dirt whatever its speed: a motor turning, a shape posed anew.
  static bool Driven(b2Body* o, std::uint64_t step);
  std::vector<Rigidbody2D*> settleNow_, wakeNow_;
  std::vector<Rigidbody2D*> pushed_;  // this step's, as they are found
};

// Gets up every settled grain resting on this body, and those resting on them.
void WakeGrainsAbove(b2World& world, Rigidbody2D* first);

}  // namespace eng
