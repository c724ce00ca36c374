#pragma once
// What every benchmark here shares: the game's own start of its libraries, an
// offscreen engine that draws every frame, the median of a series of timings, and
// the floor a frame of dirt is measured against.
//
// The floor does the frame's work the plain way, with the game's own settings:
//   physics  the same bodies, fixtures and wheel joints copied into a fresh Box2D
//            world, of the type and awake or asleep as they are: a grain the game let
//            settle is the static body it lies as (a sleeping dynamic grain would be
//            woken by the first moving grain that touched it, its neighbours a step
//            later, until the floor stepped the whole heap the game no longer steps);
//            stepped at the passes the scene set and with continuous collision as the
//            game has it now, the layer rule deciding which shapes meet, its first
//            step (the pairing of every shape) untimed;
//   drawing  the same scene drawn whole (backdrop, vehicles, UI), the merged dirt
//            replaced by one plain sprite per live grain in one batch.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>

#include "tests/support/TempRoot.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <filesystem>
#include <sys/resource.h>
#include <memory>
#include <unordered_map>
#include <vector>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/metaball/MetaballRenderer.h"
#include "engine/metaball/MetaballSpawner.h"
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
    d.type = b->GetType();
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
    d.awake = b->IsAwake();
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

// The first step of a fresh world pairs every shape with its neighbours, which the
// game's world did once, grain by grain as the dirt came: the floor takes that step
// before it times any, so that it measures the steps the game goes on taking.
inline void TakeFirstStep(eng::Engine& e, b2World& plain) {
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  plain.Step(e.fixedDeltaTime(), std::max(1, world.velocityIterations), std::max(1, world.positionIterations));
}

// CPU milliseconds this process has used so far, every thread of it.
inline double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Milliseconds of each of `steps` steps of the engine's bodies in a fresh world, added
// to `t`; their CPU milliseconds added to `cpu`.
inline void FloorSteps(eng::Engine& e, int steps, std::vector<double>& t, double& cpu) {
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  auto plain = CloneWorld(*world.box2d());
  TakeFirstStep(e, *plain);
  const double c0 = CpuMs();
  for (int i = 0; i < steps; ++i) {
    auto t0 = Clock::now();
    plain->Step(e.fixedDeltaTime(), std::max(1, world.velocityIterations), std::max(1, world.positionIterations));
    t.push_back(Ms(Clock::now() - t0));
  }
  cpu += CpuMs() - c0;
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

// A thread of the floor's own that runs one job beside the caller, for the floor whose
// step goes beside its drawing.
class Beside {
 public:
  Beside() : thread_([this] { Work(); }) {}
  ~Beside() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Start(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    wake_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !job_; });
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stop_ || job_; });
      if (stop_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> job_;
  bool stop_ = false;
  std::thread thread_;
};

// Milliseconds of each of `frames` drawings of the scene as it stands, the merged dirt
// replaced by plain sprites, added to `t`, their CPU milliseconds to `cpu`; then, given
// `beside`, as many floor frames whose plain step of a fresh copy of the world runs on a thread
// beside the drawing, as the game's frame runs its step, added to `beside`. The dirt
// is put back afterwards.
inline void FloorDraws(eng::Engine& e, int frames, std::vector<double>& t, double& cpu, std::vector<double>* beside) {
  std::vector<eng::MetaballRenderer*> merged = e.FindObjectsOfType<eng::MetaballRenderer>();
  eng::Object* o = e.CreateObject("BenchPlainGrains");
  auto* plain = o->AddComponent<PlainGrains>();
  plain->spawners = e.FindObjectsOfType<eng::MetaballSpawner>();
  plain->texture = eng::Resources::LoadTexture("world/dirt_particle");
  plain->sortingOrder = merged.empty() ? 5 : merged.front()->sortingOrder;
  for (auto* m : merged) m->SetEnabled(false);
  const double c0 = CpuMs();
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e.RenderNow();
    t.push_back(Ms(Clock::now() - t0));
  }
  cpu += CpuMs() - c0;
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  std::unique_ptr<b2World> plainWorld;
  if (beside) {
    plainWorld = CloneWorld(*world.box2d());
    TakeFirstStep(e, *plainWorld);
  }
  static Beside helper;
  for (int i = 0; beside && i < frames; ++i) {
    auto t0 = Clock::now();
    helper.Start([&] {
      plainWorld->Step(e.fixedDeltaTime(), std::max(1, world.velocityIterations), std::max(1, world.positionIterations));
    });
    e.RenderNow();
    helper.Wait();
    beside->push_back(Ms(Clock::now() - t0));
  }
  for (auto* m : merged) m->SetEnabled(true);
  plain->SetEnabled(false);
  e.Destroy(o);
}

// Whole frames from the state the engine is in, and the floor of the same moments:
// in rounds of ten frames, each beside ten plain steps of a fresh copy of the world
// as the round found it and three plain drawings, so that a machine slowing down or
// speeding up over the run weighs on both sides alike. Wall times are medians, CPU
// times the mean per frame over the run, milliseconds.
struct FrameAndFloor {
  double frame = 0, floorStep = 0, floorDraw = 0;
  double frameCpu = 0, floorStepCpu = 0, floorDrawCpu = 0;
  double floorBeside = 0;  // wall time of a floor frame whose step runs beside its drawing
  double floor() const { return floorStep + floorDraw; }
  double floorCpu() const { return floorStepCpu + floorDrawCpu; }
  double ratio() const { return floor() > 0 ? frame / floor() : 0; }
  double cpuRatio() const { return floorCpu() > 0 ? frameCpu / floorCpu() : 0; }
  double besideRatio() const { return floorBeside > 0 ? frame / floorBeside : 0; }
};
inline FrameAndFloor MeasureBesideFloor(eng::Engine& e, int frames) {
  std::vector<double> whole, steps, draws, beside;
  double frameCpu = 0, stepCpu = 0, drawCpu = 0;
  for (int done = 0; done < frames;) {
    FloorSteps(e, 10, steps, stepCpu);
    FloorDraws(e, 3, draws, drawCpu, &beside);
    const double c0 = CpuMs();
    for (int i = 0; i < 10 && done < frames; ++i, ++done) {
      auto t0 = Clock::now();
      e.Frame();
      whole.push_back(Ms(Clock::now() - t0));
    }
    frameCpu += CpuMs() - c0;
  }
  FrameAndFloor r{Median(whole), Median(steps), Median(draws)};
  r.frameCpu = frameCpu / double(std::max<std::size_t>(1, whole.size()));
  r.floorStepCpu = stepCpu / double(std::max<std::size_t>(1, steps.size()));
  r.floorDrawCpu = drawCpu / double(std::max<std::size_t>(1, draws.size()));
  r.floorBeside = Median(beside);
  return r;
}

// The most memory the process has held so far, MiB.
inline double PeakMemoryMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

}  // namespace bench
