#pragma once
#include <cmath>
// Inside the physics layer only: Box2D conversions, the world's private state and
// its Box2D listeners, and the sink that turns collider geometry into fixtures.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/Box2dInternals.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

class Rigidbody2D;
class Joint2D;

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline Collider2D* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
inline bool SameAffine(const Affine& a, const Affine& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The same placement up to rounding: a child's frame relative to its moving body is
// recomputed every step and never comes out bit for bit the same.
inline bool NearlySameAffine(const Affine& a, const Affine& b, float eps = 1e-4f) {
  auto near = [eps](float x, float y) { return std::fabs(x - y) <= eps; };
  return near(a.a, b.a) && near(a.b, b.b) && near(a.c, b.c) && near(a.d, b.d) && near(a.tx, b.tx) &&
         near(a.ty, b.ty);
}

// Bumped whenever a Box2D world goes away: a component whose remembered generation
// differs holds pointers into a world that no longer exists and must drop them.
std::uint32_t PhysicsGeneration();

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter, b2DestructionListener {
  struct ContactEvent {
    Ref<Collider2D> a, b;
    bool begin;
  };
  struct PairHash {
    std::size_t operator()(const std::pair<const Collider2D*, const Collider2D*>& p) const {
      return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
  };

  std::unique_ptr<b2World> world;
  b2Body* anchor = nullptr;  // static, no shapes: the far end of freezes and world-anchored joints
  std::uint32_t gen = 0;
  Vec2 gravity{0, -9.81f};

  std::vector<Rigidbody2D*> bodies;  // active bodies, any order
  std::vector<Rigidbody2D*> order;   // the same, parents before children
  bool orderDirty = true;
  std::vector<Collider2D*> colliders;
  std::vector<Joint2D*> joints;
  std::vector<Collider2D*> scratch;
  std::vector<int> depthCount;

  struct Pose {
    Rigidbody2D* body;
    Vec2 p;
    float r;
  };
  std::vector<Pose> poses;  // this step's, parents before children, until they are written
  std::vector<const Object*> below;  // scratch for the walk under posed bodies

  std::vector<ContactEvent> pending, dispatching;
  std::vector<bool> cancelled;  // per dispatching event: an exit and re-enter of one pair
  std::unordered_map<std::pair<const Collider2D*, const Collider2D*>, std::size_t, PairHash> lastExit;
  std::unordered_map<std::pair<const Collider2D*, const Collider2D*>, int, PairHash> pairs;

  std::vector<std::pair<int, Ref<Object>>> pressed;  // by pointer id
  std::uint64_t serial = 0;

  std::uint64_t steps = 1;  // counts world steps
  // Bodies, colliders and joints coming and going, in any world; with the count of
  // transform edits, what the last full sync saw (a query syncs again only if either moved).
  static inline std::uint64_t listEdits = 0;
  std::uint64_t syncedEdits = ~0ull, syncedLists = ~0ull;

  // The live world, made on first use.
  b2World& World();
  bool Owns(std::uint32_t g) const { return world && g == gen; }
  void DestroyWorld();

  template <class T>
  static void Add(std::vector<T*>& list, T* item) {
    if (item->listIndex_ >= 0) return;
    ++listEdits;
    item->listIndex_ = int(list.size());
    list.push_back(item);
  }
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    const int i = item->listIndex_;
    if (i < 0 || i >= int(list.size()) || list[std::size_t(i)] != item) return;
    ++listEdits;
    list[std::size_t(i)] = list.back();
    list[std::size_t(i)]->listIndex_ = i;
    list.pop_back();
    item->listIndex_ = -1;
  }

  // Box2D calls these inside its step (contacts) or inside DestroyBody (goodbyes).
  void BeginContact(b2Contact* c) override { Record(c, true); }
  void EndContact(b2Contact* c) override { Record(c, false); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void SayGoodbye(b2Joint* j) override;
  void SayGoodbye(b2Fixture* f) override;
  void Record(b2Contact* c, bool begin);
};

// What a joint needs to build its Box2D joint: both bodies and both anchors in
// their bodies' frames.
struct JointBuild {
  b2World* world;
  b2Body* a;
  b2Body* b;
  b2Vec2 anchorA, anchorB;
  bool collide;
};

// Turns collider geometry (in the collider object's local space) into fixtures on
// the host body, through the placement of that space in the body's frame.
class ShapeSink {
 public:
  ShapeSink(Collider2D& c, b2Body* body, const Affine& toBody);
  void AddCircle(Vec2 centre, float radius);
  // A simple polygon, convex or not, either winding.
  void AddPolygon(const Vec2* pts, int n);
  void AddEdges(const Vec2* pts, int n);
  void AddChain(const Vec2* pts, int n, bool loop);

 private:
  void Emit(const b2Shape& s);
  void AddConvex(const b2Vec2* pts, int n);
  Collider2D& c_;
  b2Body* body_;
  Affine p_;
  b2FixtureDef def_;
  bool mirrored_;
};

// Points closer together than Box2D can tell apart are merged; for a loop the
// last point also merges into the first.
void WeldPoints(std::vector<b2Vec2>& pts, bool loop);
// Ear clipping of a simple polygon (either winding) into counter-clockwise triangles.
void Triangulate(const std::vector<b2Vec2>& pts, std::vector<b2Vec2>& triangles);
bool IsConvex(const std::vector<b2Vec2>& pts);
float SignedArea(const std::vector<b2Vec2>& pts);

}  // namespace eng
