/*
 * Switches off collisions between its two layers in Awake.
 */
#include "game/vehicles/IgnorePhysicLayer.h"

#include "engine/physics/PhysicsLayers.h"

namespace kr {

void IgnorePhysicLayer::Awake() { eng::PhysicsLayers::IgnoreLayerCollision(first, second, true); }

}  // namespace kr
