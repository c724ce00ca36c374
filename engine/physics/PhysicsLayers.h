#pragma once
// Physics layers: every scene object sits on one of 32 numbered layers (0 unless
// set), each layer may carry a name, and a symmetric matrix says which pairs of
// layers collide (all of them unless told otherwise). The matrix applies to solid
// contacts and trigger contacts alike, and a change takes effect on colliders that
// already exist, from the next physics step on.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Object;

constexpr std::uint32_t kAllLayers = 0xffffffffu;

namespace PhysicsLayers {

constexpr int kCount = 32;
constexpr std::uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? 1u << layer : 0u; }

// Names (layer 0 is "Default"). An unknown name gives -1.
void SetName(int layer, std::string_view name);
const std::string& Name(int layer);
int NameToLayer(std::string_view name);

// The layer of an object (its children keep their own). Out-of-range layers are
// refused with an error line.
void SetLayer(Object* o, int layer);
int GetLayer(const Object* o);

void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
// Bit i set: `layer` collides with layer i.
std::uint32_t CollisionMask(int layer);

// Back to a fresh process: no names but "Default", every pair colliding, every object on 0.
void Reset();
// Forgets the layers of objects that no longer exist.
void PruneDead();

}  // namespace PhysicsLayers
}  // namespace eng
