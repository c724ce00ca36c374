#pragma once
// The 2D physics world: one Box2D world for the running engine, created on first
// use and stepped once per fixed step, after every FixedUpdate of that step.
//
// One world step, in order:
//   1. transforms in: objects that game code moved since the last step carry their
//      bodies along (a teleport that keeps the velocity), colliders follow the
//      scale and the placement of their objects, physics moves set the velocity
//      that reaches their target within this step, pending joints are made;
//   2. the Box2D step (8 velocity and 3 position iterations by default);
//   3. transforms out: every moving, awake body writes its position and rotation
//      to its object, parents before children;
//   4. the step hooks run, in the order they were added (grain settling is one,
//      see GrainSettling.h);
//   5. trigger contacts that began or ended are dispatched, never from inside Box2D
//      (see Collider2D.h for who hears what, and in which order).
//
// Units: world units are metres, angles in game code are degrees (counter-clockwise
// positive, as transforms are), Box2D's radians stay inside the physics layer.
// Changing scene clears the world and puts gravity, the solver passes and whether
// queries hit triggers back to their defaults (a scene sets its own); the layer
// matrix stays.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Current.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsLayers.h"

class b2World;

namespace eng {

class Collider2D;
class Rigidbody2D;
class Joint2D;
class Object;
class PhysicsWorld;
class StepThread;

// Work on the world after each of its steps, before triggers are dispatched. It may
// touch bodies, fixtures and the physics components' own state, never transforms or
// other objects: it runs on the physics thread while the frame is drawn.
class PhysicsStepHook {
 public:
  virtual ~PhysicsStepHook() = default;
  virtual void AfterStep(PhysicsWorld& world, float dt) = 0;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast's length
};

class PhysicsWorld final : public CurrentInstance<PhysicsWorld> {
 public:
  // The world of the running engine (the engine makes one and steps it).
  static PhysicsWorld& Get();
  // Null while no engine runs.
  static PhysicsWorld* TryGet() { return Current(); }

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static constexpr Vec2 kDefaultGravity{0, -9.81f};
  static constexpr int kDefaultVelocityIterations = 8;
  static constexpr int kDefaultPositionIterations = 3;
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  int velocityIterations = kDefaultVelocityIterations;
  int positionIterations = kDefaultPositionIterations;
  // Whether queries and presses find trigger colliders too.
  bool queriesHitTriggers = true;

  // --- what the engine calls ----------------------------------------------------
  // One world step. With `alongside`, the Box2D step runs on the world's own thread
  // while the caller runs `alongside` (the engine draws the frame then), which may
  // read transforms but must change none: the sync of the transforms into the bodies
  // may run there too, before the step. The write-out of the poses and the contact
  // events stay on the caller's thread, after, so the result is the same either way.
  // Whatever `alongside` asks of the physics (a body, a query) first waits for the
  // step to end.
  void Step(float dt, const std::function<void()>& alongside = nullptr);
  // A step beside other work is about to be asked for: the physics thread is made now
  // if it was not yet.
  void GetReady();
  // Counts colliders, bodies and joints coming and going in any world (made, enabled,
  // disabled, moved to another body): the same count twice means the same ones are
  // there, on the same bodies. Main thread.
  static std::uint64_t ListEdits();
  // How many times `alongside` had to wait so (each one a frame drawn without overlap).
  std::uint64_t waitsForStep() const { return waitsForStep_; }
  // How many steps synced the transforms beside `alongside` rather than before it.
  std::uint64_t syncsBeside() const { return syncsBeside_; }
  // Presses land on the topmost collider under the point: a solid one before a
  // trigger, then the one drawn highest (drawOrder), then the newest. Its object's
  // components get OnMouseDown; while held, OnMouseDrag; on release, wherever it
  // happens, OnMouseUp. Returns whether a collider took the press. Each pointer keeps
  // its own pressed object, and an object that one pointer holds is passed over by
  // the others: the press goes to the next collider under it.
  bool PointerDown(Vec2 world, int pointer = 0);
  void PointerHeld(Vec2 world, int pointer = 0);
  void PointerUp(Vec2 world, int pointer = 0);
  // Empties the world for a new scene and puts its settings back to the defaults.
  void Clear();
  // How high a collider's object is drawn (higher takes a press first); without it
  // every collider is drawn alike. The engine fills it in from the renderer.
  std::function<int(const Object& o)> drawOrder;

  // The world owns its step hooks; they run in the order they were added.
  void AddStepHook(std::unique_ptr<PhysicsStepHook> hook) { hooks_.push_back(std::move(hook)); }
  template <class T>
  T* FindStepHook() const {
    for (auto& h : hooks_)
      if (T* t = dynamic_cast<T*>(h.get())) return t;
    return nullptr;
  }

  // --- queries (see the transforms as they are now) --------------------------------
  // Brings bodies and colliders up to date with transforms moved since the last step.
  void SyncTransforms();
  Collider2D* OverlapPoint(Vec2 p, std::uint32_t layerMask = kAllLayers);
  // Topmost first; returns the count.
  int OverlapPointAll(Vec2 p, std::vector<Collider2D*>& out, std::uint32_t layerMask = kAllLayers);
  Collider2D* OverlapCircle(Vec2 centre, float radius, std::uint32_t layerMask = kAllLayers);
  int OverlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& out,
                       std::uint32_t layerMask = kAllLayers);
  // The nearest collider along the ray; a zero direction or distance hits nothing.
  std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      std::uint32_t layerMask = kAllLayers);

  // --- inspection ------------------------------------------------------------------
  // The Box2D world, if one exists now (for tests and tools; do not keep it).
  b2World* box2d() const;
  // Bodies in the Box2D world, the world's own anchor body included.
  int bodyCount() const;
  // Re-reads the layer matrix for every fixture (the layer module calls it).
  void RefilterAll();

  struct Impl;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  friend class ShapeSink;
  friend class GrainSettling;
  // Waits for a Box2D step running on the world's thread, unless called from it. Every
  // body and collider asks this many times a step, so the usual answer (no step
  // running, or this is its thread) is inline.
  void AwaitStep() const {
    if (stepping_.load(std::memory_order_acquire) && steppingHere_ != this) WaitForStep();
  }
  void WaitForStep() const;
  Impl& impl() {
    AwaitStep();
    return *impl_;
  }
  void SyncIn(float dt, bool applyMoves);
  // The Box2D step and all that follows it on the physics alone: the poses to write
  // out, the step count, the step hooks. Runs on the physics thread beside drawing.
  void StepBox2d(float dt, bool reorder);
  void WriteOut();
  void Dispatch();
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<PhysicsStepHook>> hooks_;
  std::unique_ptr<StepThread> stepper_;  // made on the first step asked to run beside something
  // A step handed to the physics thread and not yet waited for; the world whose step
  // the calling thread is running.
  std::atomic<bool> stepping_{false};
  inline static thread_local const PhysicsWorld* steppingHere_ = nullptr;
  // Steps in a row that ended before the drawing beside them, and how many it takes
  // for the sync to go beside the drawing too: a step that outlasts one drawing now
  // and then keeps its sync before it.
  int drawnLonger_ = 0;
  static constexpr int kDrawnLongerForSync = 4;
  std::uint64_t syncsBeside_ = 0;
  mutable std::uint64_t waitsForStep_ = 0;
};

}  // namespace eng
