#pragma once
// A particle system: one drawable that keeps its particles in a plain array (no
// scene object per particle), emits them over time and in bursts from a shape,
// moves them with speed and gravity, changes their size and colour over their life
// and draws them all in one batch of quads.
//
// Play, Stop and Clear act on the system and, unless told otherwise, on every
// system on the objects below it (its child systems), as the scene groups them:
// one call starts the confetti and the stars of the same celebration.
//
// The simulation runs in the per-frame step with the frame time, so it is as
// deterministic as the game clock; each system draws from its own seeded random
// source and never from the game's. Particles live in world space: moving the
// system's object moves where new ones are born, not the ones already flying.
// Switching the object off clears its particles: nothing lingers to reappear later.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

// A start value drawn uniformly between two ends (both possible).
struct MinMax {
  float min = 0, max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
  float Pick(RandomSource& r) const { return min == max ? min : r.Range(min, max); }
};

// A factor over a particle's life (0 at birth, 1 at death) through keys (life, value),
// interpolated linearly and held flat beyond the first and last key; no keys give 1.
struct LifeCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float life) const;
};

// A colour over a particle's life, keyed like LifeCurve; no keys give white.
struct LifeGradient {
  std::vector<std::pair<float, Color>> keys;
  Color Evaluate(float life) const;
};

// The three scales of an emission shape; the shapes here read x and y.
struct ShapeScale {
  float x = 1, y = 1, z = 1;
  constexpr bool operator==(const ShapeScale&) const = default;
};

class ParticleSystem : public WorldDrawable {
  KR_COMPONENT(ParticleSystem, WorldDrawable)
 public:
  struct Burst {
    float time = 0;  // seconds into each cycle
    int count = 0;
  };
  enum class ShapeKind {
    Point,   // from the object's position
    Box,     // anywhere in a box of scale.x by scale.y around it
    Circle,  // anywhere in a circle of `radius`, stretched by scale.x and scale.y
  };
  struct Shape {
    ShapeKind kind = ShapeKind::Point;
    ShapeScale scale;
    float radius = 0.5f;
    float angle = 90;   // direction of the start speed, degrees (90 = up)
    float spread = 0;   // up to this many degrees either side of it
  };

  // --- main ---------------------------------------------------------------------
  float duration = 1;      // one cycle, seconds
  bool looping = true;     // a looping system starts a new cycle (and its bursts) each duration
  bool playOnAwake = false;
  MinMax startLifetime{1};
  MinMax startSpeed{1};    // world units per second along the shape's direction
  MinMax startSize{0.2f};  // world units, the picture's larger side
  MinMax startRotation{0};    // degrees
  MinMax angularVelocity{0};  // degrees per second
  float gravityModifier = 0;  // multiples of 9.81 units/s² downward
  int maxParticles = 500;
  std::vector<Color> startColors;  // one drawn per particle; none: white
  std::uint64_t randomSeed = 1;  // read at the first emission

  // --- emission, shape, over life, look -------------------------------------------
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<Burst> bursts;
  Shape shape;
  LifeCurve sizeOverLifetime;
  LifeGradient colorOverLifetime;
  SpritePtr sprite;  // none: plain squares in the particle colour

  // --- control ---------------------------------------------------------------------
  void Play(bool withChildren = true);
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles at once, playing or not.
  void Emit(int count);
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return int(particles_.size()); }

  // One particle as it stands (for tests and tools).
  struct Particle {
    Vec2 position, velocity;
    float rotation = 0, spin = 0;
    float size = 0, age = 0, lifetime = 1;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Draw(Renderer& r, const Camera& cam) override;
  // Without particles it draws nothing, which scenery behind it may count on.
  bool AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) override;

 private:
  // Every system of the subtree, this one first.
  std::vector<ParticleSystem*> Family(bool withChildren);
  void Simulate(float dt);
  void EmitOne();
  std::vector<Particle> particles_;
  std::vector<BatchQuad> quads_;  // reused by Draw
  RandomSource random_;
  float cycleTime_ = 0;
  float emitCarry_ = 0;  // fractions of a particle owed by the rate
  std::size_t nextBurst_ = 0;
  bool emitting_ = false;
  bool seeded_ = false;
};

}  // namespace eng
