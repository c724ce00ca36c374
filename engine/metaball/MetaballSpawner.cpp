#include "engine/metaball/MetaballSpawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/metaball/MetaballRenderer.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

// --- MetaballParticle -----------------------------------------------------------------

void MetaballParticle::SetLifetime(float seconds) {
  lifetime_ = std::isfinite(seconds) ? seconds : -1.0f;
  clock_ = 0;
}

void MetaballParticle::Update() {
  if (lifetime_ < 0) return;
  clock_ += Time::deltaTime();
  if (clock_ <= lifetime_) return;
  gameObject()->SetActive(false);
  clock_ = 0;
  OnEndOfLife();
}

// --- MetaballSpawner ------------------------------------------------------------------

void MetaballSpawner::SetStop(bool stop) {
  // Priming the clock makes a fresh pour answer at once instead of one interval late.
  if (stop_ && !stop) emitClock_ = std::max(emissionInterval, 0.0f);
  stop_ = stop;
}

void MetaballSpawner::ResetSpawner() {
  SetStop(true);
  for (auto& p : particles_)
    if (MetaballParticle* mp = p.get())
      if (mp->gameObject()->activeSelf()) mp->SetLifetime(Random::Range(0.5f, 3.0f));
  pendingBurst_ = 0;
  transform().setLocalRotation(0);
  launchVelocity = {0, -2};
}

void MetaballSpawner::ChangeSize(float factor) {
  if (!std::isfinite(factor)) return;
  for (auto& r : pool_)
    if (Object* o = r.get()) o->transform().setLocalRotation(o->transform().localRotation() * factor);
}

void MetaballSpawner::Burst(int count) {
  if (count > 0) pendingBurst_ = std::min(pendingBurst_ + count, std::max(poolSize, 0));
}

int MetaballSpawner::AliveCount() const {
  int n = 0;
  for (auto& r : pool_)
    if (Object* o = r.get()) n += o->activeSelf();
  return n;
}

void MetaballSpawner::Awake() {
  BuildPool();
  if (MetaballRenderer* r = MetaballRenderer::For(sortingOrder)) r->Add(this);
}

void MetaballSpawner::BuildPool() {
  const int n = std::clamp(poolSize, 0, 100000);
  pool_.reserve(std::size_t(n));
  particles_.reserve(std::size_t(n));
  bodies_.reserve(std::size_t(n));
  const Template t = particleTemplate;
  const std::string name = t.name.empty() ? std::string("MetaballParticle") : t.name;
  const float addRadius = std::isfinite(particleRadius) && particleRadius > 0 ? particleRadius : 0.12f;
  const float addMass = std::isfinite(particleMass) && particleMass > 0 ? particleMass : 0.1f;
  SceneTree& e = SceneTree::Get();
  for (int i = 0; i < n; ++i) {
    MetaballParticle* particle = nullptr;
    Rigidbody2D* body = nullptr;
    // Built inactive: no particle takes part in anything (or costs a physics body)
    // before it is first emitted.
    Object* o = e.Build(name, [&](Object& root) {
      if (t.build) t.build(root);
      particle = root.GetComponent<MetaballParticle>();
      if (!particle) particle = root.AddComponent<MetaballParticle>();
      body = root.GetComponent<Rigidbody2D>();
      if (!body) {
        body = root.AddComponent<Rigidbody2D>();
        body->setMass(addMass);
      }
      body->setBullet(false);
      body->setSleepingAllowed(true);
      body->setCanSettle(true);
      // Dirt grains slide and stop, they do not roll like marbles: heaps form, and
      // resting grains fall asleep instead of creeping about for ever.
      body->setConstraints(RigidbodyConstraints2D::FreezeRotation);
      CircleCollider2D* circle = root.GetComponent<CircleCollider2D>();
      if (!circle) {
        circle = root.AddComponent<CircleCollider2D>();
        circle->setRadius(addRadius);
      }
      if (i == 0) {
        const Vec2 s = root.transform().lossyScale();
        radius_ = circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
      }
      root.SetActive(false);
    });
    particle->spawner_ = this;
    pool_.emplace_back(o);
    particles_.emplace_back(particle);
    bodies_.emplace_back(body);
  }
}

void MetaballSpawner::Update() {
  if (pendingBurst_ > 0) {
    const int n = pendingBurst_;
    pendingBurst_ = 0;
    for (int i = 0; i < n; ++i) Emit();
  }
  if (stop_) return;
  if (!(emissionInterval > 0)) {
    Emit();  // no interval: as fast as the frames come
    return;
  }
  emitClock_ += Time::deltaTime();
  // A long frame emits its backlog, but never more than the whole pool.
  int emitted = 0;
  while (emitClock_ >= emissionInterval && emitted < poolSize) {
    emitClock_ -= emissionInterval;
    Emit();
    ++emitted;
  }
  if (emitClock_ >= emissionInterval) emitClock_ = 0;
}

int MetaballSpawner::FindFree() {
  const std::size_t n = pool_.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (next_ + k) % n;
    Object* o = pool_[i].get();
    if (o && !o->activeSelf()) return int(i);
  }
  return -1;
}

int MetaballSpawner::FindOldest() const {
  int best = -1;
  std::uint64_t born = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t i = 0; i < particles_.size(); ++i)
    if (MetaballParticle* p = particles_[i].get())
      if (p->born_ < born) {
        born = p->born_;
        best = int(i);
      }
  return best;
}

void MetaballSpawner::Emit() {
  if (pool_.empty()) return;
  int i = FindFree();
  if (i < 0) i = FindOldest();
  if (i < 0) return;  // the whole pool was destroyed from outside
  Object* o = pool_[std::size_t(i)].get();
  MetaballParticle* p = particles_[std::size_t(i)].get();
  if (!o || !p) return;
  next_ = std::size_t(i + 1) % pool_.size();

  const Affine m = transform().localToWorld();
  // The launch turns with the spawner, and a mirrored vehicle pours mirrored; the
  // spawner's scale does not change the speed.
  Vec2 v = m.ApplyVector(launchVelocity);
  const float len = v.Length();
  v = len > 1e-6f ? v * (launchVelocity.Length() / len) : Vec2{};
  // A little sideways scatter in world space, so a pour from a standing spout heaps
  // up instead of stacking grain on grain.
  if (launchSpread > 0) v.x += Random::Range(-launchSpread, launchSpread);

  o->transform().setPosition(m.Apply({0, 0}));
  o->SetActive(true);
  if (Rigidbody2D* rb = bodies_[std::size_t(i)].get()) {
    rb->setVelocity(v);
    rb->setAngularVelocity(0);
  }
  p->born_ = ++serial_;
  p->SetLifetime(particleLifetime);
}

void MetaballSpawner::OnDestroy() {
  for (auto& r : pool_)
    if (Object* o = r.get()) SceneTree::Get().Destroy(o);
  pool_.clear();
  particles_.clear();
  bodies_.clear();
}

}  // namespace eng
