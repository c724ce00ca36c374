/*
 * Runs each system's particles through birth, motion and drawing. Update passes the frame time to
 * Simulate, which ages and moves the living first and then emits through EmitOne, so newborns stay
 * at age zero until the next step. Play restarts the cycle state and runs a zero-length step,
 * while Stop only ends emission unless told to clear. Draw reads the particle array without
 * changing it and turns age into colour and size through the life curves.
 */
#include "engine/particles/ParticleSystem.h"

#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;

// The two keys around `life`, interpolated; flat outside the keys.
template <class V, class Mix>
V Keyed(const std::vector<std::pair<float, V>>& keys, float life, V none, Mix mix) {
  if (keys.empty()) return none;
  if (life <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (life <= keys[i].first) {
      // The keys must be sorted by life. With keys (0, 1) and (1, 0), life 0.25 gives 0.75; two
      // keys at the same life make a step, without a division by zero.
      const auto& [t0, v0] = keys[i - 1];
      const auto& [t1, v1] = keys[i];
      return t1 > t0 ? mix(v0, v1, (life - t0) / (t1 - t0)) : v1;
    }
  return keys.back().second;
}

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

float LifeCurve::Evaluate(float life) const {
  return Keyed(keys, life, 1.0f, [](float a, float b, float t) { return Lerp(a, b, t); });
}

Color LifeGradient::Evaluate(float life) const {
  return Keyed(keys, life, Color::White(), [](Color a, Color b, float t) { return Lerp(a, b, t); });
}

void ParticleSystem::Start() {
  // Without children, since each system below decides by its own playOnAwake.
  if (playOnAwake) Play(false);
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) {
    // A system already emitting keeps its place in the cycle, so repeated calls do not fire its
    // opening bursts again.
    if (p->emitting_) continue;
    p->emitting_ = true;
    p->cycleTime_ = 0;
    p->emitCarry_ = 0;
    p->nextBurst_ = 0;
    // Bursts at the very start go out with the call, as the child sees the press.
    p->Simulate(0);
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* p : Family(withChildren)) {
    p->emitting_ = false;
    if (clear) p->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) p->particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::OnDisable() {
  WorldDrawable::OnDisable();
  emitting_ = false;
  particles_.clear();
}

void ParticleSystem::EmitOne() {
  // At the cap the request is dropped, not deferred: Simulate has already taken it off the carry.
  if (int(particles_.size()) >= maxParticles) return;
  // Seeding waits for the first emission so that a seed set after construction counts. Play and
  // Clear do not reseed, so a replay continues the random sequence.
  if (!seeded_) {
    random_.Seed(randomSeed);
    seeded_ = true;
  }
  Vec2 local{0, 0};
  switch (shape.kind) {
    case ShapeKind::Point: break;
    case ShapeKind::Box:
      local = {random_.Range(-0.5f, 0.5f) * shape.scale.x, random_.Range(-0.5f, 0.5f) * shape.scale.y};
      break;
    case ShapeKind::Circle: {
      const float a = random_.Range(0.0f, 2 * kPi);
      // The square root spreads points evenly over the area: a draw of 0.25 lands at half the
      // radius, which encloses a quarter of the circle.
      const float d = shape.radius * std::sqrt(random_.Value());
      local = {std::cos(a) * d * shape.scale.x, std::sin(a) * d * shape.scale.y};
      break;
    }
  }
  const Affine m = transform().localToWorld();
  const float dir = (shape.angle + random_.Range(-shape.spread, shape.spread)) * kDeg2Rad;
  const Vec2 heading = m.ApplyVector({std::cos(dir), std::sin(dir)});
  // Normalising keeps the object's scale out of the speed, so scale can only bend the direction. A
  // heading flattened to zero falls back to straight up.
  const float len = heading.Length();
  Particle p;
  p.position = m.Apply(local);
  // The order of these picks decides which random number each property gets, so reordering them
  // changes the look for a given seed. A range with equal ends draws no number.
  p.velocity = (len > 0 ? heading / len : Vec2{0, 1}) * startSpeed.Pick(random_);
  p.rotation = startRotation.Pick(random_);
  p.spin = angularVelocity.Pick(random_);
  p.size = startSize.Pick(random_);
  // The floor keeps age / lifetime in Draw from dividing by zero.
  p.lifetime = std::max(0.001f, startLifetime.Pick(random_));
  p.color = startColors.empty() ? Color::White() : startColors[std::size_t(random_.Range(0, int(startColors.size())))];
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  // Age and move what is alive; the dead leave by swapping with the last.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put so that the particle moved into this slot is also stepped. The array
      // therefore does not keep birth order.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Velocity changes before position: from rest with modifier 1 and a step of 0.1, the speed
    // becomes 0.981 down and the move is 0.0981.
    p.velocity.y -= kGravity * gravityModifier * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (!emitting_) return;
  float t = cycleTime_ + dt;
  // Bursts due by the end of this step, then the rate's share of it.
  for (;;) {
    // Bursts must be listed by rising time, because a later one in front holds back those behind
    // it.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(t, duration) + 1e-6f)
      Emit(bursts[nextBurst_++].count);
    if (t < duration || !looping) break;
    // With duration 1, a step from 0.9 to 1.1 fires what is left up to 1.0, then wraps to 0.1 and
    // fires the new cycle's bursts up to there.
    t -= duration;
    nextBurst_ = 0;
    if (duration <= 0) break;
  }
  // At rate 10 and steps of 0.016 each step owes 0.16, so the seventh reaches 1.12, emits one and
  // carries 0.12.
  emitCarry_ += rateOverTime * dt;
  const int due = int(emitCarry_);
  emitCarry_ -= float(due);
  Emit(due);
  cycleTime_ = t;
  if (!looping && cycleTime_ >= duration) emitting_ = false;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

bool ParticleSystem::AppendLook(std::vector<std::uint32_t>& key, const Camera&) {
  // Live particles change from frame to frame, so only an empty system offers a key, a single
  // constant.
  if (!particles_.empty()) return false;
  key.push_back(0);
  return true;
}

void ParticleSystem::Draw(Renderer& r, const Camera& cam) {
  if (particles_.empty()) return;
  Texture* tex = sprite ? sprite->texture.get() : nullptr;
  Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  Vec2 aspect{1, 1};
  if (tex) {
    const Rect& s = sprite->rect;
    const float u0 = s.x / tex->width(), u1 = (s.x + s.w) / tex->width();
    // Subtracting from 1 flips the vertical axis: a 64 high rect at y 0 in a 256 high texture
    // spans v 0.75 to 1.
    const float v0 = 1.0f - (s.y + s.h) / tex->height(), v1 = 1.0f - s.y / tex->height();  // v0 top
    uv[0] = {u0, v1};
    uv[1] = {u1, v1};
    uv[2] = {u1, v0};
    uv[3] = {u0, v0};
    const float longer = std::max(s.w, s.h);
    // The longer side takes the full particle size: a 64 by 32 sprite gives 1 by 0.5.
    if (longer > 0) aspect = {s.w / longer, s.h / longer};
  }
  const float ppu = cam.PixelsPerUnit();
  quads_.clear();
  for (const Particle& p : particles_) {
    const float life = p.age / p.lifetime;
    const Color c = Times(p.color, colorOverLifetime.Evaluate(life));
    // Fully faded or near-zero-sized particles add no quad but stay alive, since a curve may bring
    // them back.
    if (c.a <= 0) continue;
    const float half = 0.5f * p.size * sizeOverLifetime.Evaluate(life) * ppu;
    if (half <= 0.01f) continue;
    const Vec2 centre = cam.WorldToScreenPoint(p.position);
    const float cr = std::cos(p.rotation * kDeg2Rad), sr = std::sin(p.rotation * kDeg2Rad);
    const Vec2 ax = Vec2{cr, sr} * (half * aspect.x), ay = Vec2{-sr, cr} * (half * aspect.y);
    BatchQuad q;
    q.p[0] = centre - ax - ay;
    q.p[1] = centre + ax - ay;
    q.p[2] = centre + ax + ay;
    q.p[3] = centre - ax + ay;
    std::copy(uv, uv + 4, q.uv);
    q.tint = c;
    quads_.push_back(q);
  }
  r.DrawQuadBatch(tex, quads_.data(), quads_.size());
}

}  // namespace eng
