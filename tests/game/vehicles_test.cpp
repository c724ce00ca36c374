// The four vehicles: driving by the held press, the engine sound, freezing, the
// animation states, Kopu's arm and shovel, and the pouring and tipping trucks, all
// as the builders put them together.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/templates/Vehicles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/missions/Mission.h"
#include "game/settings/SettingInfo.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"
#include "game/vehicles/Vehicle_Tiko.h"
#include "game/vehicles/Vehicle_Zeli.h"
#include "support/EngineFixture.h"

namespace {

using eng::Object;
using eng::Vec2;

constexpr float kGroundTop = -2.5f;

class VehiclesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Object* cam = e().CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 5;
    e().Build("Ground", [](Object& g) {
      g.transform().setPosition({0, kGroundTop - 0.5f});
      g.AddComponent<eng::BoxCollider2D>()->setSize({400, 1});
    });
    kr::SettingInfo::Instance()->Load_AudioFXState();  // the effects switch on, as a fresh install has it
  }
};

// --- what it looks like ------------------------------------------------------------------

class VehiclesLookTest : public VehiclesTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override { cfg.createRenderer = true; }
  // The mission ground picture under the physics ground, so a screenshot shows where
  // the wheels should stand (its grass edge is 40 px below the picture's top).
  void DrawGround() {
    for (float x : {-20.48f, 0.0f, 20.48f}) {
      Object* g = e().CreateObject("GroundPicture");
      g->transform().setPosition({x, kGroundTop});
      auto* sr = g->AddComponent<eng::SpriteRenderer>();
      sr->sprite = eng::Resources::LoadSprite("world/ground", {0.5f, 1.0f - 40.0f / 400.0f}, 100);
      sr->sortingOrder = 0;
    }
  }
  std::string Shot(const char* name) {
    e().RenderNow();
    const auto path = test::TempDir(name) / (std::string(name) + ".png");
    EXPECT_TRUE(e().renderer()->SaveScreenshot(path.string()));
    std::printf("screenshot: %s\n", path.c_str());
    return path.string();
  }
};

// Every wheel rests on the ground and no body sinks into it, with the pictures where
// the physics is; the screenshots are for a person to look at.
TEST_F(VehiclesLookTest, AllFourStandOnTheirWheels) {
  DrawGround();
  std::vector<Object*> vehicles = {content::BuildKopu(nullptr, {-6.5f, -1.2f}), content::BuildTiko(nullptr, {-0.5f, -1.2f}),
                                   content::BuildZeli(nullptr, {3.8f, -1.2f}),
                                   content::BuildRumo(nullptr, {8.0f, -1.2f}, true)};
  e().RunSeconds(2.0);
  for (Object* v : vehicles) {
    SCOPED_TRACE(v->name());
    EXPECT_NEAR(v->transform().rotation(), 0.0f, 1.0f);
    for (auto* c : v->GetComponentsInChildren<eng::CircleCollider2D>()) {
      if (c->isTrigger()) continue;
      EXPECT_NEAR(c->bounds().y, kGroundTop, 0.04f) << c->gameObject()->name();
    }
    EXPECT_GT(v->GetComponent<eng::PolygonCollider2D>()->bounds().y, kGroundTop + 0.1f);
  }
  Shot("vehicles_rest");

  // At work: Kopu scooped and glad, Tiko and Zeli pouring, Rumo tipping its load.
  auto* kopu = vehicles[0]->GetComponent<kr::Vehicle_Kopu>();
  auto* rumo = vehicles[3]->GetComponent<kr::Vehicle_Rumo>();
  kopu->PlayShovel(false);
  kopu->PlayAnimation("positive");
  vehicles[1]->GetComponent<kr::Vehicle_Tiko>()->spawner->SetStop(false);
  vehicles[2]->GetComponent<kr::Vehicle_Zeli>()->spawner->SetStop(false);
  rumo->SetMoveAction(true);
  e().RunSeconds(0.3);
  Shot("vehicles_glad");
  e().RunSeconds(3.0);
  rumo->SetMissionAction(true);
  e().RunSeconds(3.5);
  Shot("vehicles_work");
}

}  // namespace
