// What a frame of poured dirt costs: the playground with 250, 1000 and 2000 live dirt
// particles, whole frames (physics, game steps, offscreen render), beside a floor
// measured in the same run: the same Box2D bodies and joints stepped alone in a
// plain world (Box2D's recommended 8 velocity and 3 position passes, the game's layer
// rule for which shapes meet, continuous collision as Box2D defaults it; grains the
// game let settle are dynamic there, as poured), plus the same number of plain
// sprites drawn.
//
//   bench_dirt                 the table, then "ratio_1000 R" (at rest) as the last line
//   bench_dirt --frames N P    N whole frames at P particles, no table (for callgrind)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "content/Content.h"
#include "content/templates/Vehicles.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

int Alive(eng::Engine& e) {
  int n = 0;
  for (auto* s : e.FindObjectsOfType<eng::MetaballSpawner>()) n += s->AliveCount();
  return n;
}

// Pours from a hopper over the playground's pit until `target` particles are alive:
// the vehicles' own spawners keep small pools, so the benchmark brings one that can
// hold them all. The poured dirt lives for ever so the count holds while we measure.
bool Pour(eng::Engine& e, int target) {
  eng::MetaballSpawner* s = nullptr;
  eng::Object* hopper = e.Build("BenchHopper", [&](eng::Object& root) {
    root.transform().setPosition({0, 3});
    s = root.AddComponent<eng::MetaballSpawner>();
    s->particleTemplate = content::DirtParticleTemplate("Dirt_Bench");
    s->poolSize = target;
    s->particleLifetime = -1;
    s->emissionInterval = 0.0025f;
    s->launchVelocity = {0, -1};
  });
  s->SetStop(false);
  for (int frames = 0; s->AliveCount() < target && frames < 3000; ++frames) {
    // Sway the spout so the dirt spreads over the pit and the ground beside it.
    hopper->transform().setPosition({6.0f * std::sin(float(frames) * 0.05f), 3});
    e.Frame();
  }
  s->SetStop(true);
  return Alive(e) >= target;
}

// The game keeps a fixture's layer number in its category bits and lets the layer
// matrix decide; the plain world needs the same rule, or half its shapes never meet.
struct LayerFilter : b2ContactFilter {
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return (eng::PhysicsLayers::CollisionMask(a->GetFilterData().categoryBits) &
            eng::PhysicsLayers::Mask(b->GetFilterData().categoryBits)) != 0;
  }
};
LayerFilter g_layerFilter;

// A plain Box2D world holding copies of every body, fixture and wheel joint.
std::unique_ptr<b2World> CloneWorld(b2World& src) {
  auto dst = std::make_unique<b2World>(src.GetGravity());
  dst->SetContactFilter(&g_layerFilter);
  std::vector<std::pair<b2Body*, b2Body*>> map;
  for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    // Each body as the game made it: a grain settled into the ground is the
    // dynamic grain it was poured as (settling is ours, plain Box2D has no such thing).
    const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer);
    d.type = rb && rb->isSettled() ? b2_dynamicBody : b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.fixedRotation = b->IsFixedRotation();
    d.gravityScale = b->GetGravityScale();
    b2Body* c = dst->CreateBody(&d);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      c->CreateFixture(&fd);
    }
    map.push_back({b, c});
  }
  auto find = [&](b2Body* b) {
    for (auto& [a, c] : map)
      if (a == b) return c;
    return static_cast<b2Body*>(nullptr);
  };
  for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) {
    if (j->GetType() != e_wheelJoint) continue;
    auto* w = static_cast<b2WheelJoint*>(j);
    b2WheelJointDef d;
    d.Initialize(find(w->GetBodyA()), find(w->GetBodyB()), w->GetAnchorB(), w->GetBodyA()->GetWorldVector(w->GetLocalAxisA()));
    d.enableMotor = w->IsMotorEnabled();
    d.motorSpeed = w->GetMotorSpeed();
    d.maxMotorTorque = w->GetMaxMotorTorque();
    d.stiffness = w->GetStiffness();
    d.damping = w->GetDamping();
    dst->CreateJoint(&d);
  }
  return dst;
}

struct Row {
  int particles;
  double frame, physicsFloor, spritesFloor;
  double floor() const { return physicsFloor + spritesFloor; }
};

std::unique_ptr<eng::Engine> MakeEngine() {
  auto e = std::make_unique<eng::Engine>(bench::DrawnFrames());
  if (!e->LoadSceneNow("Playground")) return nullptr;
  return e;
}

// One whole-frame figure and its floor, in the state the engine is in now.
Row MeasureHere(eng::Engine& e, int particles, int frames) {
  Row row{particles, 0, 0, 0};
  std::vector<double> whole, render;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e.Frame();
    whole.push_back(Ms(Clock::now() - t0));
    if (std::getenv("KR_BENCH_SPLIT")) {
      auto t1 = Clock::now();
      e.RenderNow();
      render.push_back(Ms(Clock::now() - t1));
    }
  }
  row.frame = Median(whole);
  if (!render.empty()) {
    int grains = 0, settled = 0;
    for (b2Body* b = eng::PhysicsWorld::Get().box2d()->GetBodyList(); b; b = b->GetNext())
      if (const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer); rb && rb->canSettle()) {
        ++grains;
        settled += rb->isSettled();
      }
    std::fprintf(stderr, "  render alone: %.3f ms; %d of %d grains settled\n", Median(render), settled, grains);
  }
  // Floor 1: the same bodies in a plain world, stepped alone.
  b2World* ours = eng::PhysicsWorld::Get().box2d();
  auto plain = CloneWorld(*ours);
  std::vector<double> steps;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    plain->Step(e.fixedDeltaTime(), 8, 3);  // Box2D's own recommended passes
    steps.push_back(Ms(Clock::now() - t0));
  }
  row.physicsFloor = Median(steps);

  // Floor 2: one plain sprite per particle onto the same offscreen frame.
  eng::Renderer& r = *e.renderer();
  auto tex = eng::Resources::LoadTexture("world/dirt_particle");
  std::vector<double> draws;
  eng::Camera* cam = eng::Camera::main();
  std::vector<eng::Vec2> at;
  for (auto* s : e.FindObjectsOfType<eng::MetaballSpawner>())
    for (auto& ref : s->pool())
      if (eng::Object* p = ref.get(); p && p->activeInHierarchy())
        at.push_back(cam->WorldToScreenPoint(p->transform().position()));
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    r.BeginFrame(eng::Color::White());
    for (eng::Vec2 c : at) {
      const float h = 9;
      const eng::Vec2 q[4] = {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
      r.DrawQuad(tex.get(), q, uv, eng::Color::White());
    }
    r.EndFrame();
    draws.push_back(Ms(Clock::now() - t0));
  }
  row.spritesFloor = Median(draws);
  return row;
}


// Just poured (half a second after the pour stops, grains still sliding) and at rest
// (five seconds on, the heaps settled), each beside its own floor.
std::vector<Row> Measure(int particles, int frames) {
  auto e = MakeEngine();
  if (!e || !Pour(*e, particles)) {
    std::fprintf(stderr, "could not pour %d particles\n", particles);
    return {Row{particles, 0, 0, 0}, Row{particles, 0, 0, 0}};
  }
  for (int i = 0; i < 30; ++i) e->Frame();
  Row poured = MeasureHere(*e, particles, frames);
  for (int i = 0; i < 300 - 30 - frames; ++i) e->Frame();
  Row rested = MeasureHere(*e, particles, frames);
  return {poured, rested};
}

}  // namespace

int main(int argc, char** argv) {
  bench::InitLibraries();

  if (argc == 4 && std::string(argv[1]) == "--frames") {
    const int frames = std::atoi(argv[2]), particles = std::atoi(argv[3]);
    auto e = MakeEngine();
    if (!e || !Pour(*e, particles)) return 1;
    for (int i = 0; i < frames; ++i) e->Frame();
    std::printf("ran %d frames at %d particles\n", frames, Alive(*e));
    if (const char* shot = std::getenv("KR_BENCH_SHOT")) e->renderer()->SaveScreenshot(shot);
    return 0;
  }

  std::printf("%10s %8s %12s %14s %14s %10s %8s\n", "particles", "state", "frame_ms", "box2d_ms", "sprites_ms",
              "floor_ms", "ratio");
  double ratio1000 = 0;
  for (int n : {250, 1000, 2000}) {
    const std::vector<Row> rows = Measure(n, 120);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Row& r = rows[k];
      const double ratio = r.floor() > 0 ? r.frame / r.floor() : 0;
      if (n == 1000 && k == 1) ratio1000 = ratio;
      std::printf("%10d %8s %12.3f %14.3f %14.3f %10.3f %8.3f\n", n, k == 0 ? "poured" : "at_rest", r.frame,
                  r.physicsFloor, r.spritesFloor, r.floor(), ratio);
    }
  }
  // The playground at rest with a thousand grains, as a child sees it between pours.
  std::printf("ratio_1000 %.3f\n", ratio1000);
  return 0;
}
