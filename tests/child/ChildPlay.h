#pragma once
// A mission as a child plays it, in process: the game exactly as a window runs it
// (every frame drawn, the physics step on its thread beside the drawing), started
// straight in mission N on blueprint 0, with fingers pressed, moved and lifted
// between frames by the test, which reads the scene in between.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionObject.h"
#include "game/vehicles/VehicleBase.h"
#include "support/TempRoot.h"

namespace child {

class ChildPlay : public ::testing::Test {
 protected:
  void TearDown() override {
    engine.reset();
    eng::ResetProcessStatics();
    eng::Resources::Clear();
  }
  // The main scene straight into `mission`, as `--mission N --every-frame` runs it.
  void Start(int mission, std::uint64_t seed = 1, int width = 1280, int height = 720) {
    Launch(std::to_string(mission) + "_" + std::to_string(seed), seed, width, height);
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    kr::GameManager::Instance()->launchMission = mission;
  }
  // The game from `scene` on (the splash, as a child starts it), every frame drawn.
  void StartAt(const std::string& scene, std::uint64_t seed = 1, int width = 1280, int height = 720) {
    Launch(scene + "_" + std::to_string(seed), seed, width, height);
    ASSERT_TRUE(engine->LoadSceneNow(scene));
  }
  void Launch(const std::string& label, std::uint64_t seed, int width, int height) {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    eng::ResetProcessStatics();
    eng::Resources::Clear();
    eng::EngineConfig cfg;
    cfg.headless = true;
    cfg.createRenderer = true;
    cfg.renderEveryFrame = true;
    cfg.recordAudio = false;
    cfg.width = width;
    cfg.height = height;
    cfg.seed = seed;
    auto dir = test::TempRoot("child") / (label + "_" + std::to_string(width) + "x" + std::to_string(height));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cfg.dataDir = dir;
    content::RegisterAll();
    engine = std::make_unique<eng::Engine>(cfg);
  }
  eng::Engine& e() { return *engine; }
  double Now() const { return engine->time(); }
  void RunUntil(double t) { engine->RunUntil(t); }
  void Run(double seconds) { engine->RunSeconds(seconds); }

  // Fingers, in screen pixels from the top-left corner (as in a screenshot).
  void Down(float x, float y, int finger = 0) { engine->input().PushPointerDown({x, y}, finger); }
  void Move(float x, float y, int finger = 0) { engine->input().PushPointerMove({x, y}, finger); }
  void Up(float x, float y, int finger = 0) { engine->input().PushPointerUp({x, y}, finger); }

  // A tap at the centre of the active object of that name (as `T tap NAME` does).
  void Tap(const std::string& name) {
    eng::Object* o = engine->Find(name);
    ASSERT_NE(o, nullptr) << name;
    auto c = engine->ui().ScreenCentre(*engine, o);
    ASSERT_TRUE(c.has_value()) << name;
    const float x = c->x, y = float(engine->screenHeight()) - c->y;
    Down(x, y, 7);
    engine->Frame();
    Up(x, y, 7);
    engine->Frame();
  }
  void Back() {
    engine->input().PushKeyDown("Escape");
    engine->input().PushKeyUp("Escape");
    engine->Frame();
  }

  // The vehicle of that name in the scene (null when there is none).
  kr::VehicleBase* VehicleNamed(const char* name) {
    for (auto* v : engine->FindObjectsOfType<kr::VehicleBase>())
      if (v->gameObject()->name() == name) return v;
    return nullptr;
  }
  // Mission 3 at 13 s: Tiko has poured its load into Rumo's bed, and it is Rumo's turn.
  void StartWithRumoLoaded() {
    Start(3);
    RunUntil(1.0);
    Down(300, 400);
    RunUntil(12.0);
    Up(300, 400);
    RunUntil(13.0);
  }

  // The mission running now (null before it is built and after it is gone).
  kr::Mission* RunningMission() const { return engine->FindObjectOfType<kr::Mission>(); }
  // The objective running now.
  kr::MissionObject* Running() const {
    kr::Mission* m = RunningMission();
    if (!m) return nullptr;
    for (const auto& r : m->missionObjs)
      if (kr::MissionObject* o = r.get(); o && o->isplay) return o;
    return nullptr;
  }
  // Where a world point shows on the screen, in top-left pixels.
  eng::Vec2 ScreenOf(eng::Vec2 world) const {
    eng::Camera* cam = eng::Camera::main();
    const eng::Vec2 s = cam ? cam->WorldToScreenPoint(world) : eng::Vec2{};
    return {s.x, float(engine->screenHeight()) - s.y};
  }
  static float Folded(float deg) { return std::remainder(deg, 360.0f); }

  std::unique_ptr<eng::Engine> engine;
};

}  // namespace child
