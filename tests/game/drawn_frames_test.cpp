// A window draws every frame while the physics steps beside it on its own thread:
// a mission played so, pouring dirt, ends exactly where the same play without any
// drawing ends, and no drawing had to wait for the physics.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "game/flow/GameManager.h"
#include "support/EngineFixture.h"

namespace {

struct Played {
  std::vector<std::string> state;  // every body's object, place and turn, bit for bit
  std::vector<std::string> lines;  // what the log says, in order
  int grains = 0;
  std::uint64_t waits = 0;
};

std::string Bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return std::to_string(u);
}

// Mission 5 by its script to 11 s: Zeli pours its drum into the hole, the busiest
// moment of any mission.
Played Play(bool drawn) {
  eng::Log::Clear();
  eng::ResetProcessStatics();
  eng::Resources::Clear();
  eng::EngineConfig cfg;
  cfg.dataDir = test::TempDir(drawn ? "drawn" : "undrawn");
  cfg.seed = 4;
  cfg.createRenderer = drawn;
  cfg.renderEveryFrame = drawn;
  Played p;
  {
    eng::Engine e(cfg);
    content::RegisterAll();
    std::ifstream in(std::string(KR_SOURCE_DIR) + "/tests/app/scripts/mission_5.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = eng::InputScript::Parse(text.str(), error);
    EXPECT_TRUE(script) << error;
    if (!script) return p;
    e.input().SetScript(std::move(*script));
    EXPECT_TRUE(e.LoadSceneNow("Main"));
    kr::GameManager::Instance()->launchMission = 5;
    e.RunSeconds(11);
    for (auto* rb : e.FindObjectsOfType<eng::Rigidbody2D>()) {
      const eng::Transform& t = rb->gameObject()->transform();
      p.state.push_back(rb->gameObject()->Path() + " " + Bits(t.position().x) + " " + Bits(t.position().y) + " " +
                        Bits(t.rotation()));
    }
    for (auto* s : e.FindObjectsOfType<eng::MetaballSpawner>()) p.grains += s->AliveCount();
    p.waits = e.physics().waitsForStep();
  }
  p.lines = eng::Log::Lines();
  eng::ResetProcessStatics();
  eng::Resources::Clear();
  return p;
}

TEST(DrawnFramesTest, DrawingBesideThePhysicsChangesNothingAndNeverWaits) {
  eng::Log::SetEcho(false);
  const Played undrawn = Play(false);
  const Played drawn = Play(true);
  ASSERT_GT(undrawn.grains, 50) << "the mission never got to its pour";
  EXPECT_EQ(drawn.grains, undrawn.grains);
  EXPECT_EQ(drawn.state, undrawn.state);
  EXPECT_EQ(drawn.lines, undrawn.lines);
  EXPECT_EQ(drawn.waits, 0u) << "something drawn asked the physics while it stepped";
}

}  // namespace
