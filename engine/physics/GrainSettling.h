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

// Makes a body's broad-phase boxes its shapes' boxes widened by `margin`. Box2D
// keeps every box a margin (0.1 m) wider than its shape, and wider still ahead of
// where the shape last moved, and shrinks a box only once it is far too big: a grain
// lying still, or settled into a static body, would go on pairing with every grain
// within that reach, each pair a check every step though they never touch. A box
// that never moves needs no margin at all, since the moving shape's own box holds
// one, and one that trembles needs little; a shape that leaves its box gets Box2D's
// own margin again at once. The contacts that no longer pair end in the next step;
// none of them touched.
void FitBoxes(b2Body* body, float margin);

// Gets up every settled grain resting on this body, and those resting on them.
void WakeGrainsAbove(b2World& world, Rigidbody2D* first);

}  // namespace eng
