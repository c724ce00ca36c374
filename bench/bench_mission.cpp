// What a frame of a real mission costs at its busiest moment: each mission is played by
// its own script (tests/app/scripts/mission_N.txt) from --mission N, headless with every
// frame drawn, and the moment with the most live dirt is found. The heaviest mission is
// then played again to that moment and its whole frames (physics, game steps, render)
// are measured beside a floor in the same run: the same bodies and wheel joints in a
// plain Box2D world stepped at the game's own solver passes, plus one plain sprite per
// grain drawn onto the same offscreen frame.
//
//   bench_mission     a line per mission (busiest moment, live grains), then the
//                     heaviest one's frame, floor and "mission_ratio R" last
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "game/core/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int Alive(eng::Engine& e) {
  int n = 0;
  for (auto* s : e.FindObjectsOfType<eng::MetaballSpawner>()) n += s->AliveCount();
  return n;
}

struct LayerFilter : b2ContactFilter {
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return (eng::PhysicsLayers::CollisionMask(a->GetFilterData().categoryBits) &
            eng::PhysicsLayers::Mask(b->GetFilterData().categoryBits)) != 0;
  }
};
LayerFilter g_layerFilter;

// A plain Box2D world with copies of every body, fixture and wheel joint, as the game
// made them (a settled grain is the dynamic grain it was poured as).
std::unique_ptr<b2World> CloneWorld(b2World& src) {
  auto dst = std::make_unique<b2World>(src.GetGravity());
  dst->SetContactFilter(&g_layerFilter);
  std::vector<std::pair<b2Body*, b2Body*>> map;
  for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer);
    d.type = rb && rb->isSettled() ? b2_dynamicBody : b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.fixedRotation = b->IsFixedRotation();
    d.gravityScale = b->GetGravityScale();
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
    d.Initialize(find(w->GetBodyA()), find(w->GetBodyB()), w->GetAnchorB(),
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

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh engine in mission `n`, its script fed to the input as a child would give it.
std::unique_ptr<eng::Engine> StartMission(int n) {
  eng::EngineConfig cfg;
  cfg.headless = true;
  cfg.createRenderer = true;
  cfg.renderEveryFrame = true;
  cfg.recordAudio = false;
  cfg.seed = 1;
  cfg.dataDir = std::filesystem::temp_directory_path() / "kelvorigs-bench";
  auto e = std::make_unique<eng::Engine>(cfg);
  std::string error;
  auto script = eng::InputScript::Parse(
      Slurp(std::string(KR_SOURCE_DIR) + "/tests/app/scripts/mission_" + std::to_string(n) + ".txt"), error);
  if (!script) {
    std::fprintf(stderr, "mission %d: %s\n", n, error.c_str());
    return nullptr;
  }
  e->input().SetScript(std::move(*script));
  kr::GameManager::RequestLaunchMission(n);
  if (!e->LoadSceneNow("Main")) return nullptr;
  return e;
}

struct Busiest {
  int mission = -1;
  int frame = 0;
  int alive = 0;
};

}  // namespace

int main() {
  SDL_Init(0);
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  eng::Log::SetEcho(false);
  content::RegisterAll();

  // Find each mission's busiest frame (most live grains) over its scripted play.
  Busiest heaviest;
  std::printf("%8s %14s %12s\n", "mission", "busiest_at_s", "live_grains");
  for (int n = 0; n < 6; ++n) {
    auto e = StartMission(n);
    if (!e) return 1;
    Busiest b{n, 0, 0};
    for (int f = 0; f < 60 * 60 && e->FindObjectOfType<kr::GameManager>(); ++f) {
      e->Frame();
      if (const int a = Alive(*e); a > b.alive) b = {n, f, a};
    }
    std::printf("%8d %14.2f %12d\n", n, b.frame / 60.0, b.alive);
    if (b.alive > heaviest.alive) heaviest = b;
  }

  // Play the heaviest again to half a second before that moment, then measure.
  auto e = StartMission(heaviest.mission);
  if (!e) return 1;
  const int frames = 60;
  for (int f = 0; f < std::max(0, heaviest.frame - frames / 2); ++f) e->Frame();
  std::vector<double> whole;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    e->Frame();
    whole.push_back(Ms(Clock::now() - t0));
  }
  const int alive = Alive(*e);

  // Floor 1: the same bodies stepped alone, at the passes the game uses.
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  auto plain = CloneWorld(*world.box2d());
  std::vector<double> steps;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    plain->Step(e->fixedDeltaTime(), world.velocityIterations, world.positionIterations);
    steps.push_back(Ms(Clock::now() - t0));
  }
  // Floor 2: one plain sprite per live grain.
  eng::Renderer& r = *e->renderer();
  auto tex = eng::Resources::LoadTexture("world/dirt_particle");
  eng::Camera* cam = eng::Camera::main();
  std::vector<eng::Vec2> at;
  for (auto* s : e->FindObjectsOfType<eng::MetaballSpawner>())
    for (auto& ref : s->pool())
      if (eng::Object* p = ref.get(); p && p->activeInHierarchy())
        at.push_back(cam->WorldToScreenPoint(p->transform().position()));
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  std::vector<double> draws;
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
  const double frame = Median(whole), floor = Median(steps) + Median(draws);
  std::printf("heaviest: mission %d at %.2f s, %d live grains: frame %.3f ms, floor %.3f ms (box2d %.3f, sprites %.3f)\n",
              heaviest.mission, heaviest.frame / 60.0, alive, frame, floor, Median(steps), Median(draws));
  std::printf("mission_ratio %.3f\n", floor > 0 ? frame / floor : 0);
  return 0;
}
