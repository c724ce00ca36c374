#pragma once
// Blobby dirt: a spawner that pours pooled particles (small circle bodies cloned
// from a particle template) and a per-particle component with a lifetime and an
// end-of-life hook. The particles draw as merged blobs, not as separate dots.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

class MetaballSpawner;

// On every particle. Lifetime in seconds (negative: endless). Setting the lifetime
// restarts the life clock; when the clock passes it the particle goes back into
// its pool (deactivated), the clock resets and OnEndOfLife runs once.
class MetaballParticle : public Component {
  KR_COMPONENT(MetaballParticle, Component)
 public:
  float lifetime() const { return lifetime_; }
  void SetLifetime(float seconds);
  float lifeClock() const { return clock_; }
  MetaballSpawner* spawner() const { return spawner_.get(); }

  // The hook the game overrides (dirt that heals the ground where it rests).
  virtual void OnEndOfLife() {}

  void Update() override;

 private:
  friend class MetaballSpawner;
  float lifetime_ = -1;
  float clock_ = 0;
  Ref<MetaballSpawner> spawner_;
};

class MetaballSpawner : public Component {
  KR_COMPONENT(MetaballSpawner, Component)
 public:
  // Scene settings.
  Template particleTemplate;   // the root gets a MetaballParticle (or a subclass) and a circle body
  int poolSize = 200;
  float emissionInterval = 0.03f;  // seconds between particles while pouring
  float particleLifetime = -1;     // given to each particle when it is emitted
  Vec2 launchVelocity{0, -2};      // world units per second, in the spawner's local frame
  float particleRadius = 0.12f;
  Color fillColor = Color::Hex(0x9a6a3a);
  Color outlineColor = Color::Hex(0x5a3a1e);
  int sortingOrder = 5;

  // While set, no new particles are emitted. Set at start.
  bool stop() const { return stop_; }
  void SetStop(bool stop);
  // Sets the stop switch, gives every live particle a random remaining life of
  // 0.5 to 3 seconds, drops pending bursts, turns the spawner back to a zero local
  // rotation and sets the launch velocity to (0, -2).
  void ResetSpawner();
  // Multiplies every pooled particle's local rotation by the factor (scale stays).
  void ChangeSize(float factor);
  // Emits `count` particles at once (a burst), whatever the stop switch.
  void Burst(int count);

  int AliveCount() const;
  const std::vector<Ref<Object>>& pool() const { return pool_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool stop_ = true;
  float emitClock_ = 0;
  int pendingBurst_ = 0;
  std::vector<Ref<Object>> pool_;
  std::size_t next_ = 0;
};

}  // namespace eng
