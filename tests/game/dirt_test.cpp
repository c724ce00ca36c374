// Dirt piles scooped strictly in order and grown back 3 s after the latest scoop;
// healing dirt particles that paint the ground back in where they come to rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/missions/dirt/MPC_DirtHeal.h"
#include "support/EngineFixture.h"

namespace {

using eng::Object;
using eng::Vec2;
using kr::DirtSprite;
using kr::DirtSprites;

// The first fixture drives a set of dirt piles directly through PickDirt and HealDirt, reading the
// results from the set's index and the piles' vertical scale. The second drops a metaball particle
// onto a floor lying across an erased ground picture, then counts the pixels that its end of life
// makes opaque again. Both build their scene in SetUp and run a frame before the test body starts.
// After that, game time passes only when a test runs frames or seconds, so the checks sit just
// before and just after a tween, delay or lifetime ends.
class DirtPilesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    e().Build("Piles", [&](Object& o) {
      set = o.AddComponent<DirtSprites>();
      for (int i = 0; i < 3; ++i) {
        Object* pile = e().CreateObject("Pile" + std::to_string(i), &o);
        pile->transform().setLocalScale({2, 1});  // a wide pile: only its height may change
        piles.push_back(pile->AddComponent<DirtSprite>());
        // The last pile has no collider: it still shrinks and grows.
        if (i < 2) pile->AddComponent<eng::BoxCollider2D>()->setIsTrigger(true);
        // The order of this list is the scooping order, so piles[i] is the pile wanted when
        // curIndex is i.
        set->dirts.emplace_back(piles.back());
      }
    });
    e().RunFrames(1);
  }
  float Height(int i) { return piles[std::size_t(i)]->transform().localScale().y; }
  std::vector<float> Heights() { return {Height(0), Height(1), Height(2)}; }

  DirtSprites* set = nullptr;
  std::vector<DirtSprite*> piles;
};

TEST_F(DirtPilesTest, PilesAreTakenStrictlyInOrder) {
  struct {
    std::vector<int> picks;
    std::vector<bool> results;
    int curIndex;
    std::vector<float> heights;
  } cases[] = {
      {{1}, {false}, 0, {1, 1, 1}},  // the second pile while the first still stands
      {{2, 1}, {false, false}, 0, {1, 1, 1}},
      {{0, 0}, {true, false}, 1, {0, 1, 1}},  // the same pile twice
      {{0, 2, 1}, {true, false, true}, 2, {0, 0, 1}},
      {{0, 1, 2}, {true, true, true}, 3, {0, 0, 0}},
      {{0, 1, 2, 0, 2}, {true, true, true, false, false}, 3, {0, 0, 0}},  // none left
  };
  // The cases share one set, so each must leave it at index 0 with full piles and nothing pending,
  // or the next starts wrong.
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.picks));
    std::vector<bool> got;
    for (int i : c.picks) got.push_back(set->PickDirt(piles[std::size_t(i)]));
    EXPECT_EQ(got, c.results);
    EXPECT_EQ(set->curIndex, c.curIndex);
    // A null pile is refused wherever the set stands, including after the last pile.
    EXPECT_FALSE(set->PickDirt(nullptr));
    e().RunSeconds(DirtSprite::kTweenSeconds + 0.05);
    EXPECT_EQ(Heights(), c.heights);
    for (DirtSprite* p : piles) EXPECT_FLOAT_EQ(p->transform().localScale().x, 2);
    // Heals by hand instead of waiting out the delay; this also has to bring curIndex back to 0
    // for the next case.
    set->HealDirt();
    e().RunSeconds(DirtSprite::kTweenSeconds + 0.05);
    ASSERT_EQ(Heights(), (std::vector<float>{1, 1, 1}));
    // A regrowth still scheduled by this case's scoops would otherwise go off in the middle of a
    // later case.
    set->CancelInvoke();
  }
}

// The scoops fall at 0, 1 and 2 s and the loop ends at 3 s, so regrowth is due at 2 + 3 = 5 s. The
// checks at 4.9 s and 5.1 s bracket it.
TEST_F(DirtPilesTest, PilesGrowBackThreeSecondsAfterTheLatestScoop) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(set->PickDirt(piles[std::size_t(i)]));
    e().RunSeconds(1);
  }
  // 1 s after the third scoop, 3 s after the first: nothing yet.
  EXPECT_EQ(set->curIndex, 3);
  // A refused scoop must not restart the delay either: counted from here, regrowth would come at 6
  // s and the check at 5.1 s would fail.
  EXPECT_FALSE(set->PickDirt(piles[0])) << "every pile scooped: nothing until they grow back";
  e().RunSeconds(1.9);
  EXPECT_EQ(set->curIndex, 3);
  EXPECT_EQ(Heights(), (std::vector<float>{0, 0, 0}));
  e().RunSeconds(0.2);
  // The index returns to 0 as regrowth begins; the heights need a further tween to reach 1.
  EXPECT_EQ(set->curIndex, 0);
  e().RunSeconds(DirtSprite::kTweenSeconds);
  EXPECT_EQ(Heights(), (std::vector<float>{1, 1, 1}));
  EXPECT_TRUE(set->PickDirt(piles[0]));
}

TEST_F(DirtPilesTest, WithoutHealingTheSetOnlyMovesForward) {
  set->heal = false;
  // All three scoops happen in one frame: the index moves on at once, without waiting for a pile
  // to finish shrinking.
  for (DirtSprite* p : piles) ASSERT_TRUE(set->PickDirt(p));
  e().RunSeconds(10);
  EXPECT_EQ(set->curIndex, 3);
  EXPECT_EQ(Heights(), (std::vector<float>{0, 0, 0}));
  for (DirtSprite* p : piles) EXPECT_FALSE(set->PickDirt(p));
}

TEST_F(DirtPilesTest, ThePilesColliderIsSwitchedOnWhenItsTweenEnds) {
  eng::Collider2D* c = piles[0]->collider2D();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(piles[2]->collider2D(), nullptr);
  // Switched off first, so that finding it on later can only be the work of the tween's end, even
  // though this tween shrinks the pile to nothing.
  c->SetEnabled(false);
  piles[0]->SetActive(false);
  e().RunSeconds(DirtSprite::kTweenSeconds - 0.05);
  EXPECT_FALSE(c->enabled());
  EXPECT_GT(Height(0), 0);
  e().RunSeconds(0.1);
  EXPECT_TRUE(c->enabled());
  EXPECT_EQ(Height(0), 0);
}

// --- ground healing -------------------------------------------------------------------------

class DirtHealTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    // A ground picture 8 x 4 units at 10 pixels per unit, all dug away, above a solid floor.
    e().Build("Ground", [&](Object& o) {
      // The picture spans y from -4 to 0, and the floor's top at -1.9 crosses it, so a particle
      // comes to rest well inside the picture.
      o.transform().setPosition({0, -2});
      ground = o.AddComponent<eng::DestructibleSprite>();
      ground->sprite = eng::MakeSprite(eng::Texture::Solid(80, 40, 0xffffffff, "ground"), {0.5f, 0.5f}, 10);
      ground->mask = eng::Texture::Solid(80, 40, 0x00000000, "dug");
    });
    e().Build("Floor", [](Object& o) {
      o.transform().setPosition({0, -2});
      o.AddComponent<eng::BoxCollider2D>()->setSize({20, 0.2f});
    });
    auto shape = eng::Texture::Solid(8, 8, 0xffffffff, "clod");
    eng::Template t{"Dirt_Tiko", [shape](Object& o) {
      auto* heal = o.AddComponent<kr::MPC_DirtHeal>();
      heal->Shape = shape;
      // In world units: at 10 pixels per unit the stamp covers 6 x 6 ground pixels, although the
      // shape texture is 8 x 8.
      heal->Size = {0.6f, 0.6f};
    }};
    e().Build("Spawner", [&](Object& o) {
      o.transform().setPosition({1.5f, 0});
      spawner = o.AddComponent<eng::MetaballSpawner>();
      spawner->particleTemplate = t;
      spawner->poolSize = 4;
      // With no launch speed the particle drops straight down from x = 1.5, clear of the picture's
      // sides.
      spawner->launchVelocity = {0, 0};
    });
    e().RunFrames(1);
  }
  kr::MPC_DirtHeal* Emit(float lifetime) {
    // Set before the burst, so that the new particle starts with this lifetime.
    spawner->particleLifetime = lifetime;
    spawner->Burst(1);
    e().RunFrames(1);
    // Returns the first active particle in the pool, which is the new one only while no other is
    // alive; each test here emits just once.
    for (auto& o : spawner->pool())
      if (o.get()->activeSelf()) return o.get()->GetComponent<kr::MPC_DirtHeal>();
    return nullptr;
  }
  int Healed() {
    int n = 0;
    for (int y = 0; y < ground->height(); ++y)
      for (int x = 0; x < ground->width(); ++x) n += ground->AlphaAt(x, y) > 0;
    return n;
  }

  eng::DestructibleSprite* ground = nullptr;
  eng::MetaballSpawner* spawner = nullptr;
};

TEST_F(DirtHealTest, AHealingParticleFillsTheGroundWhereItRestsWhenItsLifeEnds) {
  // A negative lifetime keeps the particle alive while it falls, so the test itself decides when
  // its end begins.
  kr::MPC_DirtHeal* p = Emit(-1);
  ASSERT_NE(p, nullptr);
  e().RunSeconds(2);  // fallen onto the floor
  const Vec2 rest = p->transform().position();
  ASSERT_LT(rest.y, -1.5f);
  EXPECT_EQ(Healed(), 0);
  // An objective shortens its life to 1 s on contact: the stamp comes 1 s later.
  p->SetLifetime(1);
  e().RunSeconds(0.9);
  EXPECT_EQ(Healed(), 0);
  e().RunSeconds(0.2);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  // 0.6 x 0.6 units, opaque white, centred where the particle lay: 6 x 6 pixels.
  EXPECT_NEAR(Healed(), 36, 8);
  EXPECT_EQ(ground->AlphaAtWorld(rest), 255);
  // Half a unit away is outside the stamp, which reaches only 0.3 units from its centre on each
  // side.
  EXPECT_EQ(ground->AlphaAtWorld(rest + Vec2{0.5f, 0}), 0);
  EXPECT_EQ(ground->AlphaAtWorld(rest + Vec2{0, 0.5f}), 0);
  int px = 0, py = 0;
  ASSERT_TRUE(ground->WorldToPixel(rest, px, py));
  EXPECT_EQ(ground->ColorAt(px, py), eng::Color::White());
  e().RunSeconds(3);
  EXPECT_NEAR(Healed(), 36, 8) << "stamped once";
}

TEST_F(DirtHealTest, AHealingParticleWithANegativeLifetimeNeverStamps) {
  ASSERT_NE(Emit(-1), nullptr);
  e().RunSeconds(20);
  EXPECT_EQ(Healed(), 0);
  // Still alive after 20 s, so the absence of a stamp is not due to the particle having been lost.
  EXPECT_EQ(spawner->AliveCount(), 1);
}

}  // namespace
