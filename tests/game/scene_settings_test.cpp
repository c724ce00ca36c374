// A scene owns its physics settings: what the playground sets on the world ends
// with the playground.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/EngineFixture.h"

namespace {

using eng::PhysicsWorld;

class SceneSettingsTest : public test::EngineTest {};

TEST_F(SceneSettingsTest, MainAfterThePlaygroundRunsOnTheDefaultPhysics) {
  content::RegisterAll();
  ASSERT_TRUE(e().LoadSceneNow("Playground"));
  e().Frame();
  PhysicsWorld& w = PhysicsWorld::Get();
  // The playground's own passes, so that the defaults below come from the scene change.
  ASSERT_EQ(w.velocityIterations, 4);
  ASSERT_EQ(w.positionIterations, 2);
  w.SetGravity({0, -2});

  ASSERT_TRUE(e().LoadScene("Main"));  // as the game changes scene: at the end of a frame
  e().Frame();
  ASSERT_EQ(e().sceneName(), "Main");
  EXPECT_EQ(w.velocityIterations, PhysicsWorld::kDefaultVelocityIterations);
  EXPECT_EQ(w.positionIterations, PhysicsWorld::kDefaultPositionIterations);
  EXPECT_EQ(w.gravity(), PhysicsWorld::kDefaultGravity);
}

}  // namespace
