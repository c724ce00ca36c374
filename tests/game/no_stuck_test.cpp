// Nothing stays stuck, in game time: a tipped vehicle is turned upright where it lies
// after 2 s, a wedged one whose objective is stuck hops back to its start, a vehicle that falls out of the level comes back where it last stood,
// dirt that falls out expires at once, and expiring dirt fills a terrain's heal hole.
#include <gtest/gtest.h>

#include <cmath>

#include "content/templates/Vehicles.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/terrain/Terrain2D.h"
#include "game/core/LevelBounds.h"
#include "game/missions/dirt/MPC_DirtHeal.h"
#include "game/vehicles/VehicleBase.h"
#include "game/vehicles/VehicleRescue.h"
#include "support/EngineFixture.h"

namespace {

using eng::Object;
using eng::Vec2;

// Flat ground at y 0 from -20 to 20 with a hole from x 4 to 8 (2 deep, sides a
// vehicle can climb), and the level's bottom at -12.
class NoStuckTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    e().CreateObject("Main Camera")->AddComponent<eng::Camera>()->orthographicSize = 6;
    Object* level = e().CreateObject("Level");
    terrain = level->AddComponent<eng::Terrain2D>();
    terrain->shape = {{-20, 0}, {4, 0}, {5, -2}, {7, -2}, {8, 0}, {20, 0}};
    terrain->healHoles = {{4, 8}};
    terrain->Initialize();
    terrain->BuildGround();
    level->AddComponent<kr::LevelBounds>()->bottom = terrain->BottomY() - 2;
  }
  static float Folded(float deg) { return std::remainder(deg, 360.0f); }
  eng::Terrain2D* terrain = nullptr;
};

TEST_F(NoStuckTest, ATippedVehicleIsTurnedUprightWhereItLiesAfterTwoSeconds) {
  struct Case {
    const char* vehicle;
    Object* (*build)(Object*, Vec2, bool);
    float tip;  // degrees
  };
  const Case cases[] = {{"Tiko on its back", content::BuildTiko, 180},
                        {"Kopu on its back", content::BuildKopu, 180},
                        {"Rumo on its back, leaning", content::BuildRumo, -165}};
  for (const Case& c : cases) {
    Object* v = c.build(nullptr, {-8, 3}, false);
    ASSERT_NE(v->GetComponent<kr::VehicleRescue>(), nullptr) << c.vehicle << ": the builder adds the rescue";
    v->transform().setRotation(c.tip);
    e().RunSeconds(1.9);
    EXPECT_GT(std::fabs(Folded(v->transform().rotation())), 60) << c.vehicle << " still lies tipped before 2 s";
    const float lyingX = v->transform().position().x;
    e().RunSeconds(3);
    EXPECT_LT(std::fabs(Folded(v->transform().rotation())), 15) << c.vehicle << " upright";
    EXPECT_NEAR(v->transform().position().x, lyingX, 1.0f) << c.vehicle << " where it lay";
    EXPECT_FALSE(v->GetComponent<kr::VehicleRescue>()->righting());
    e().Destroy(v);
    e().RunFrames(1);
  }
}

TEST_F(NoStuckTest, AVehicleHeldByItsMissionIsLeftAsItIs) {
  Object* v = content::BuildTiko(nullptr, {-8, 1.3f}, false);
  e().RunSeconds(1);
  v->GetComponent<kr::VehicleBase>()->FixBody(true);
  v->transform().setRotation(80);
  e().RunSeconds(4);
  EXPECT_FLOAT_EQ(Folded(v->transform().rotation()), 80);
}

TEST_F(NoStuckTest, AVehicleThatFallsOutComesBackWhereItLastStood) {
  for (auto build : {content::BuildRumo, content::BuildKopu, content::BuildZeli}) {
    Object* v = build(nullptr, {-10, 1.6f}, false);
    e().RunSeconds(0.5);
    v->transform().setPosition({-15, 1.6f});  // somewhere else than where it began
    e().RunSeconds(1.5);
    const Vec2 stood = v->transform().position();
    EXPECT_NEAR(v->GetComponent<kr::VehicleRescue>()->lastGroundPosition().x, stood.x, 0.1f) << v->name();
    // Dropped under the ground (as through a gap): the one-sided ground lets it fall.
    v->transform().setPosition({0, -3});
    e().RunSeconds(4);
    const Vec2 back = v->transform().position();
    EXPECT_NEAR(back.x, stood.x, 0.3f) << v->name();
    EXPECT_NEAR(back.y, stood.y, 0.3f) << v->name() << " on the ground again, not below it";
    EXPECT_LT(std::fabs(Folded(v->transform().rotation())), 5) << v->name();
    e().Destroy(v);
    e().RunFrames(1);
  }
}

// The objective's watch: a vehicle wedged (here: out of its working area) while its
// objective makes no progress hops back upright to where the objective started it,
// after 15 s of that and not before; progress or standing free keeps it where it is.
TEST_F(NoStuckTest, AVehicleWedgedWithoutProgressHopsBackUprightToItsStart) {
  struct Case {
    const char* what;
    bool wedged;       // out of its working area
    bool progressing;  // progress every 5 s
    bool hops;
    float homeLift = 0;  // its objective started it on a ledge this much higher
  };
  const Case cases[] = {{"wedged, no progress", true, false, true},
                        {"wedged, making progress", true, true, false},
                        {"free, no progress", false, false, false},
                        {"fallen off its ledge, no progress", false, false, true, 1.5f}};
  for (const Case& c : cases) {
    Object* v = content::BuildTiko(nullptr, {-12, 1.3f}, false);
    auto* base = v->GetComponent<kr::VehicleBase>();
    auto* rescue = v->GetComponent<kr::VehicleRescue>();
    e().RunSeconds(1);
    const Vec2 home = v->transform().position() + Vec2{0, c.homeLift};
    float progress = 0;
    int rescued = 0;
    rescue->Watch(home, [&] { return progress; }, [&] { ++rescued; });
    v->transform().setPosition({-6, 1.3f});  // pushed off elsewhere
    v->transform().setRotation(10);
    if (c.wedged) base->areaRight = -12;  // well past its working area
    float highest = -1e9f;
    bool hopped = false;
    const double t0 = e().time();
    while (e().time() < t0 + 14.5) {
      e().RunSeconds(0.5);
      if (c.progressing && std::fmod(e().time() - t0, 5.0) < 0.5) progress += 0.1f;
    }
    EXPECT_FALSE(rescue->hopping()) << c.what << ": not before 15 s";
    while (e().time() < t0 + 20) {
      e().RunFrames(1);
      if (c.progressing && std::fmod(e().time() - t0, 5.0) < 1.0 / 60) progress += 0.1f;
      hopped = hopped || rescue->hopping();
      if (rescue->hopping()) highest = std::max(highest, v->transform().position().y);
    }
    EXPECT_EQ(hopped, c.hops) << c.what;
    EXPECT_EQ(rescued, c.hops ? 1 : 0) << c.what;
    if (c.hops) {
      EXPECT_NEAR(v->transform().position().x, home.x, 0.3f) << c.what << ": back where it started";
      EXPECT_LT(std::fabs(Folded(v->transform().rotation())), 3) << c.what << ": upright";
      EXPECT_GT(highest, home.y + 1.0f) << c.what << ": a hop above the ground, not a jump cut";
    } else {
      EXPECT_GT(v->transform().position().x, home.x + 4) << c.what << ": left where it was";
    }
    e().Destroy(v);
    e().RunFrames(1);
  }
}

// Loose dirt from the vehicles' own particle template.
class DirtInLevelTest : public NoStuckTest {
 protected:
  eng::MetaballSpawner* Spawner(Vec2 at, int pool) {
    eng::MetaballSpawner* s = nullptr;
    e().Build("Spawner", [&](Object& o) {
      o.transform().setPosition(at);
      s = o.AddComponent<eng::MetaballSpawner>();
      s->particleTemplate = content::DirtParticleTemplate("Dirt_Test");
      s->poolSize = pool;
      s->launchVelocity = {0, 0};
    });
    e().RunFrames(1);
    return s;
  }
  int HealedPixels() {
    eng::DestructibleSprite* hole = terrain->holePieces().at(0);
    int n = 0;
    for (int y = 0; y < hole->height(); ++y)
      for (int x = 0; x < hole->width(); ++x) n += hole->AlphaAt(x, y) > 0;
    return n;
  }
};

TEST_F(DirtInLevelTest, DirtThatFallsOutOfTheLevelExpiresAtOnce) {
  auto* s = Spawner({30, 0}, 3);  // beyond the wall: nothing under it
  s->Burst(3);
  e().RunFrames(1);
  ASSERT_EQ(s->AliveCount(), 3);
  e().RunSeconds(3);
  EXPECT_EQ(s->AliveCount(), 0) << "back in the pool, not falling for ever";
  for (auto& o : s->pool()) EXPECT_GT(o.get()->transform().position().y, -16) << "stopped right below the bottom";
}

TEST_F(DirtInLevelTest, GrainsExpiringInAHealHoleFillItsPicture) {
  // A row of pours across the hole, a grain every 0.1 s from each.
  std::vector<eng::MetaballSpawner*> pours;
  for (float x = 4.9f; x < 7.2f; x += 0.3f) pours.push_back(Spawner({x, 0.5f}, 20));
  EXPECT_EQ(HealedPixels(), 0) << "the hole starts see-through";
  for (auto* s : pours) {
    s->emissionInterval = 0.1f;
    s->SetStop(false);
  }
  e().RunSeconds(1.5);
  for (auto* s : pours) s->SetStop(true);
  e().RunSeconds(2);  // heaped in the hole
  EXPECT_EQ(HealedPixels(), 0) << "nothing heals while the grains live";
  for (auto* s : pours)
    for (auto& o : s->pool())
      if (o.get()->activeSelf()) o.get()->GetComponent<eng::MetaballParticle>()->SetLifetime(0.5f);
  e().RunSeconds(1);
  eng::DestructibleSprite* hole = terrain->holePieces().at(0);
  EXPECT_GT(HealedPixels(), hole->width() * hole->height() / 8) << "a heap's worth of the hole is filled";
  EXPECT_GT(hole->AlphaAtWorld({6, -1.8f}), 0) << "the bottom, where the heap lay";
  EXPECT_EQ(hole->AlphaAtWorld({6, 0.3f}), 0) << "never above the rim";
}

}  // namespace
