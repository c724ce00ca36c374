#pragma once
// Blobby dirt: a spawner that pours pooled particles (small circle bodies cloned
// from a particle template) and a per-particle component with a lifetime and an
// end-of-life hook. The particles draw as merged blobs (MetaballRenderer), not as
// separate dots.
//
// The pool is made when the spawner wakes: `poolSize` clones of the template, each
// a scene root (so poured dirt stays where it fell when the vehicle drives on),
// named as the template is, inactive until emitted. Each clone carries a
// MetaballParticle (or a subclass the template adds), a Rigidbody2D and a
// CircleCollider2D; the spawner adds whichever the template left out. Particles
// never use continuous collision, may sleep, and settle into the ground when they
// lie still (Rigidbody2D::setCanSettle): a pour of thousands stays cheap.
// The pool dies with its spawner.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace eng {

class MetaballSpawner;
class Rigidbody2D;

// On every particle. Lifetime in seconds (negative: endless). Setting the lifetime
// restarts the life clock; when the clock passes it the particle goes back into
// its pool (deactivated), the clock resets and OnEndOfLife runs once.
class MetaballParticle : public Component {
  KR_COMPONENT(MetaballParticle, Component)
 public:
  float lifetime() const { return lifetime_; }
  void SetLifetime(float seconds);
  float lifeClock() const { return clock_; }
  // The spawner whose pool holds this particle (null for a particle on its own).
  MetaballSpawner* spawner() const { return spawner_.get(); }

  // The hook the game overrides (dirt that heals the ground where it rests). Runs
  // after the particle has been deactivated; its transform is where it came to rest.
  virtual void OnEndOfLife() {}

  void Update() override;

 private:
  friend class MetaballSpawner;
  float lifetime_ = -1;
  float clock_ = 0;
  std::uint64_t born_ = 0;  // emission serial: the smallest live one is the oldest
  Ref<MetaballSpawner> spawner_;
};

class MetaballSpawner : public Component {
  KR_COMPONENT(MetaballSpawner, Component)
 public:
  // Scene settings (read when the spawner wakes, except where noted).
  Template particleTemplate;       // its name names every particle object ("Dirt_Kopu")
  int poolSize = 200;
  float emissionInterval = 0.03f;  // seconds of game time between particles while pouring (any time)
  float particleLifetime = -1;     // given to each particle when it is emitted (any time)
  Vec2 launchVelocity{0, -2};      // world units per second, in the spawner's frame (any time)
  float launchSpread = 0;          // up to this much sideways speed at random, world units per second (any time)
  float particleRadius = 0.12f;    // for colliders the spawner adds
  float particleMass = 0.1f;       // for bodies the spawner adds
  Color fillColor = Color::Hex(0xa86a3a);     // any time
  Color outlineColor = Color::Hex(0x4a2e16);  // any time
  int sortingOrder = 5;            // spawners with the same order draw as one merged mass

  // While set, no new particles are emitted. Set at start. Clearing it emits the
  // first particle in the spawner's next step, then one per emission interval.
  bool stop() const { return stop_; }
  void SetStop(bool stop);
  // Sets the stop switch, gives every live particle a random remaining life of
  // 0.5 to 3 seconds, drops pending bursts, turns the spawner back to a zero local
  // rotation and sets the launch velocity to (0, -2).
  void ResetSpawner();
  // Multiplies every pooled particle's local rotation by the factor (scale stays).
  void ChangeSize(float factor);
  // Emits `count` particles in the spawner's next step, whatever the stop switch.
  void Burst(int count);

  int AliveCount() const;
  const std::vector<Ref<Object>>& pool() const { return pool_; }
  // Radius of one particle's circle in world units, as drawn and as simulated.
  float radius() const { return radius_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildPool();
  // Launches one particle from the spawner: the next free one, or when every
  // particle is alive the oldest (its life is cut short: no end-of-life call).
  void Emit();
  int FindFree();
  int FindOldest() const;

  bool stop_ = true;
  float emitClock_ = 0;
  int pendingBurst_ = 0;
  std::uint64_t serial_ = 0;
  float radius_ = 0.12f;
  std::vector<Ref<Object>> pool_;
  std::vector<Ref<MetaballParticle>> particles_;  // parallel to pool_
  std::vector<Ref<Rigidbody2D>> bodies_;          // parallel to pool_
  std::size_t next_ = 0;
};

}  // namespace eng
