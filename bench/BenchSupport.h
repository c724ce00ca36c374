#pragma once
// What every benchmark here shares: the game's own start of its libraries, an
// offscreen engine that draws every frame, the median of a series of timings, and
// the floor a frame of dirt is measured against.
//
// The floor does the frame's work the plain way, with the game's own settings:
//   physics  the same bodies, fixtures and wheel joints copied into a fresh Box2D
//            world (awake or asleep as they are, a grain the game let settle is the
//            dynamic grain it was poured as, asleep if it lay still), stepped at the
//            passes the scene set and with continuous collision as the game has it
//            now, the layer rule deciding which shapes meet;
//   drawing  the same scene drawn whole (backdrop, vehicles, UI), the merged dirt
//            replaced by one plain sprite per live grain in one batch.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>

#include "tests/support/TempRoot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/resource.h>
#include <memory>
#include <unordered_map>
#include <vector>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/particles/MetaballRenderer.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// SDL, images, fonts and the content's scenes and templates, as the game starts them.
inline void InitLibraries() {
  SDL_Init(0);
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  eng::Log::SetEcho(false);
  content::RegisterAll();
}

// Headless at the game's default size, every frame drawn as a window draws it.
inline eng::EngineConfig DrawnFrames() {
  eng::EngineConfig cfg;
  cfg.headless = true;
  cfg.createRenderer = true;
  cfg.renderEveryFrame = true;
  cfg.recordAudio = false;
  cfg.seed = 1;
  cfg.dataDir = test::TempRoot("bench");
  return cfg;
}

inline int Alive(eng::Engine& e) {
  int n = 0;
  for (auto* s : e.FindObjectsOfType<eng::MetaballSpawner>()) n += s->AliveCount();
  return n;
}

// The game keeps a fixture's layer number in its category bits and lets the layer
// matrix decide; the plain world needs the same rule, or half its shapes never meet.
struct LayerFilter : b2ContactFilter {
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return (eng::PhysicsLayers::CollisionMask(a->GetFilterData().categoryBits) &
            eng::PhysicsLayers::Mask(b->GetFilterData().categoryBits)) != 0;
  }
};
inline LayerFilter g_layerFilter;

// A fresh Box2D world holding copies of every body, fixture and wheel joint.
inline std::unique_ptr<b2World> CloneWorld(b2World& src) {
  auto dst = std::make_unique<b2World>(src.GetGravity());
  dst->SetContactFilter(&g_layerFilter);
  dst->SetAllowSleeping(src.GetAllowSleeping());
  dst->SetContinuousPhysics(src.GetContinuousPhysics());
  std::unordered_map<b2Body*, b2Body*> map;
  for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer);
    const bool settled = rb && rb->isSettled();
    d.type = settled ? b2_dynamicBody : b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.linearDamping = b->GetLinearDamping();
    d.angularDamping = b->GetAngularDamping();
    d.fixedRotation = b->IsFixedRotation();
    d.gravityScale = b->GetGravityScale();
    d.bullet = b->IsBullet();
    d.allowSleep = b->IsSleepingAllowed();
    d.enabled = b->IsEnabled();
    // A settled grain lay still long enough for Box2D to have put it to sleep.
    d.awake = settled ? false : b->IsAwake();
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
    if (settled) c->SetAwake(false);
    map[b] = c;
  }
  for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) {
    if (j->GetType() != e_wheelJoint) continue;
    auto* w = static_cast<b2WheelJoint*>(j);
    b2WheelJointDef d;
    d.Initialize(map[w->GetBodyA()], map[w->GetBodyB()], w->GetAnchorB(),
                 w->GetBodyA()->GetWorldVector(w->GetLocalAxisA()));
    d.enableMotor = w->IsMotorEnabled();
    d.motorSpeed = w->GetMotorSpeed();
    d.maxMotorTorque = w->GetMaxMotorTorque();
    d.stiffness = w->GetStiffness();
    d.damping = w->GetDamping();
    dst->CreateJoint(&d);
  }
  return dst;
}

// Milliseconds of each of `steps` steps of the engine's bodies in a fresh world, added to `t`.
inline void FloorSteps(eng::Engine& e, int steps, std::vector<double>& t) {
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  auto plain = CloneWorld(*world.box2d());
  for (int i = 0; i < steps; ++i) {
    auto t0 = Clock::now();
    plain->Step(e.fixedDeltaTime(), std::max(1, world.velocityIterations), std::max(1, world.positionIterations));
    t.push_back(Ms(Clock::now() - t0));
  }
}

// Every live grain as one plain sprite of the size it is drawn at, in one batch.
class PlainGrains : public eng::WorldDrawable {
  KR_COMPONENT(PlainGrains, WorldDrawable)
 public:
  std::vector<eng::MetaballSpawner*> spawners;
  std::shared_ptr<eng::Texture> texture;
  void Draw(eng::Renderer& r, const eng::Camera& cam) override {
    quads_.clear();
    const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (eng::MetaballSpawner* s : spawners) {
      const float h = s->radius() * 1.5f * cam.PixelsPerUnit();
      for (auto& p : s->pool()) {
        eng::Object* o = p.get();
        if (!o || !o->activeSelf()) continue;
        const eng::Vec2 c = cam.WorldToScreenPoint(o->transform().position());
        eng::BatchQuad q;
        const eng::Vec2 corners[4] = {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
        std::copy(corners, corners + 4, q.p);
        std::copy(uv, uv + 4, q.uv);
        q.tint = eng::Color::White();
        quads_.push_back(q);
      }
    }
    r.DrawQuadBatch(texture.get(), quads_.data(), quads_.size());
  }

 private:
  std::vector<eng::BatchQuad> quads_;
};

// Milliseconds of each of `frames` drawings of the scene as it stands, the merged dirt
// replaced by plain sprites, added to `t`; the dirt is put back afterwards.
inline void FloorDraws(eng::Engine& e, int frames, std::vector<double>& t) {
  std::vector<eng::MetaballRenderer*> merged = e.FindObjectsOfType<eng::MetaballRenderer>();
  eng::Object* o = e.CreateObject("BenchPlainGrains");
  auto* plain = o->AddComponent<PlainGrains>();
  plain->spawners = e.FindObjectsOfType<eng::MetaballSpawner>();
  plain->texture = eng::Resources::LoadTexture("world/dirt_particle");
  plain->sortingOrder = merged.empty() ? 5 : merged.front()->sortingOrder;
  for (auto* m : merged) m->SetEnabled(false);
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e.RenderNow();
    t.push_back(Ms(Clock::now() - t0));
  }
  for (auto* m : merged) m->SetEnabled(true);
  plain->SetEnabled(false);
  e.Destroy(o);
}

// Whole frames from the state the engine is in, and the floor of the same moments:
// in rounds of ten frames, each beside ten plain steps of a fresh copy of the world
// as the round found it and three plain drawings, so that a machine slowing down or
// speeding up over the run weighs on both sides alike. Medians, milliseconds.
struct FrameAndFloor {
  double frame = 0, floorStep = 0, floorDraw = 0;
  double floor() const { return floorStep + floorDraw; }
  double ratio() const { return floor() > 0 ? frame / floor() : 0; }
};
inline FrameAndFloor MeasureBesideFloor(eng::Engine& e, int frames) {
  std::vector<double> whole, steps, draws;
  for (int done = 0; done < frames;) {
    FloorSteps(e, 10, steps);
    FloorDraws(e, 3, draws);
    for (int i = 0; i < 10 && done < frames; ++i, ++done) {
      auto t0 = Clock::now();
      e.Frame();
      whole.push_back(Ms(Clock::now() - t0));
    }
  }
  return {Median(whole), Median(steps), Median(draws)};
}

// The most memory the process has held so far, MiB.
inline double PeakMemoryMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

}  // namespace bench
