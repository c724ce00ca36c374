/*
 * Keeps process-wide layer state: a name for each layer, a bit matrix of which layers collide, and
 * a map from object address to layer. Setting an object's layer updates the map and then its
 * colliders, while changing the matrix makes the current world, if there is one, refilter its
 * fixtures. The world's contact filter reads the matrix back through CollisionMask. An object
 * without a map entry is on layer 0.
 */
#include "engine/physics/PhysicsLayers.h"

#include <array>
#include <memory>
#include <unordered_map>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
struct ObjectLayer {
  std::weak_ptr<LifeToken> token;  // tells a dead object from a new one at the same address
  int layer = 0;
};

struct LayerState {
  std::array<std::string, PhysicsLayers::kCount> names;
  std::array<std::uint32_t, PhysicsLayers::kCount> collides;
  std::unordered_map<const Object*, ObjectLayer> objects;
  LayerState() { Reset(); }
  void Reset() {
    names.fill({});
    names[0] = "Default";
    collides.fill(kAllLayers);
    objects.clear();
  }
};

LayerState& State() {
  static LayerState s;
  // The comma expression yields true, so the static's one-time initialisation registers the reset
  // callback exactly once.
  static const bool registered = (RegisterStaticReset([] { s.Reset(); }), true);
  (void)registered;
  return s;
}

bool Valid(int layer) { return layer >= 0 && layer < PhysicsLayers::kCount; }

bool CheckLayer(int layer, const char* what) {
  if (Valid(layer)) return true;
  Log::Error(std::string(what) + ": there is no physics layer " + std::to_string(layer));
  return false;
}
}  // namespace

// The colliders read their object's layer when they build their shapes; this lets
// an object's colliders re-read it on the spot.
struct LayerRefresh {
  static void Apply(Collider2D* c) { c->ApplyLayer(); }
};

namespace PhysicsLayers {

void SetName(int layer, std::string_view name) {
  if (CheckLayer(layer, "SetName")) State().names[std::size_t(layer)] = std::string(name);
}

const std::string& Name(int layer) {
  // Gives the returned reference something that outlives the call when the layer is out of range.
  static const std::string none;
  return Valid(layer) ? State().names[std::size_t(layer)] : none;
}

int NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& names = State().names;
  for (int i = 0; i < kCount; ++i)
    if (names[std::size_t(i)] == name) return i;
  return -1;
}

void SetLayer(Object* o, int layer) {
  if (!o || !CheckLayer(layer, "SetLayer")) return;
  auto& objects = State().objects;
  if (layer == 0) objects.erase(o);
  else objects[o] = {o->lifeToken(), layer};
  // Has to come after the map update, because the colliders re-read the layer from it.
  for (Collider2D* c : o->GetComponents<Collider2D>()) LayerRefresh::Apply(c);
}

int GetLayer(const Object* o) {
  if (!o) return 0;
  auto& objects = State().objects;
  auto it = objects.find(o);
  if (it == objects.end()) return 0;
  if (it->second.token.lock() != o->lifeToken()) {
    objects.erase(it);  // an earlier object that lived at this address
    return 0;
  }
  return it->second.layer;
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!CheckLayer(a, "IgnoreLayerCollision") || !CheckLayer(b, "IgnoreLayerCollision")) return;
  auto& m = State().collides;
  // Both rows change together, so comparing row a alone detects any change. Ignoring 3 and 5
  // clears bit 5 in row 3 (0xffffffdf) and bit 3 in row 5 (0xfffffff7); repeating the call changes
  // nothing and skips the refilter.
  const std::uint32_t before = m[std::size_t(a)];
  if (ignore) {
    m[std::size_t(a)] &= ~Mask(b);
    m[std::size_t(b)] &= ~Mask(a);
  } else {
    m[std::size_t(a)] |= Mask(b);
    m[std::size_t(b)] |= Mask(a);
  }
  if (m[std::size_t(a)] != before)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RefilterAll();
}

bool GetIgnoreLayerCollision(int a, int b) {
  if (!Valid(a) || !Valid(b)) return false;
  return (State().collides[std::size_t(a)] & Mask(b)) == 0;
}

std::uint32_t CollisionMask(int layer) { return Valid(layer) ? State().collides[std::size_t(layer)] : kAllLayers; }

void Reset() { State().Reset(); }

void PruneDead() {
  auto& objects = State().objects;
  for (auto it = objects.begin(); it != objects.end();) {
    // A token can outlive its object while something else holds it, so the alive flag is checked
    // as well as expiry.
    if (it->second.token.expired() || !it->second.token.lock()->alive) it = objects.erase(it);
    else ++it;
  }
}

}  // namespace PhysicsLayers
}  // namespace eng
