// The particle system: emission over time and in bursts, the shape, lifetime,
// speed and gravity, size and colour over life, play and stop with child systems,
// and what its batched draw puts on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;
using eng::ParticleSystem;
using eng::Vec2;

// Systems made here emit nothing on their own and their particles live 100 seconds, so a test
// counts just the particles it asks for and none is lost to age unless it shortens the lifetime.
class ParticleSystemTest : public test::EngineTest {
 protected:
  ParticleSystem* System(const char* name = "Sparks", eng::Object* parent = nullptr) {
    auto* ps = e().CreateObject(name, parent)->AddComponent<ParticleSystem>();
    ps->startLifetime = 100;
    ps->rateOverTime = 0;
    return ps;
  }
};

// The expected counts rest on a cycle of one second: with bursts at 0 and 0.5, a looping run of
// 2.2 seconds fires at 0, 0.5, 1, 1.5 and 2, which gives 29, while 20 a second without looping
// ends at 20 even after 3 seconds.
TEST_F(ParticleSystemTest, EmitsAtItsRateAndItsBurstsEachCycle) {
  struct Case {
    const char* what;
    float rate;
    std::vector<ParticleSystem::Burst> bursts;
    bool looping;
    double seconds;
    int expected;
  } cases[] = {
      {"rate alone", 30, {}, true, 1.0, 30},
      {"bursts once", 0, {{0, 5}, {0.5f, 7}}, false, 1.5, 12},
      {"bursts every cycle", 0, {{0, 5}, {0.5f, 7}}, true, 2.2, 5 + 7 + 5 + 7 + 5},
      {"rate stops with a cycle that does not loop", 20, {}, false, 3.0, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = System();
    ps->rateOverTime = c.rate;
    ps->bursts = c.bursts;
    ps->looping = c.looping;
    e().Frame();
    ps->Play();
    e().RunSeconds(c.seconds);
    // One particle either way is allowed, since an emission due near the end may fall on either
    // side of the last frame.
    EXPECT_NEAR(ps->particleCount(), c.expected, 1);
    EXPECT_EQ(ps->isEmitting(), c.looping);
    e().Destroy(ps->gameObject());
  }
}

TEST_F(ParticleSystemTest, ParticlesFlyFromTheShapeWithSpeedAndGravityAndDieOfAge) {
  ParticleSystem* ps = System();
  ps->gameObject()->transform().setPosition({3, 1});
  ps->shape.kind = ParticleSystem::ShapeKind::Box;
  // Four wide and no height, centred on x = 3: births spread over x from 1 to 5, all at y = 1
  // exactly.
  ps->shape.scale = {4, 0, 1};
  ps->shape.angle = 0;  // to the right
  ps->startSpeed = 2;
  ps->gravityModifier = 0.5f;
  ps->startLifetime = 1;
  e().Frame();
  ps->Emit(50);
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& p : ps->particles()) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    EXPECT_FLOAT_EQ(p.position.y, 1);
  }
  EXPECT_GE(minX, 1.0f);
  EXPECT_LE(maxX, 5.0f);
  EXPECT_GT(maxX - minX, 3.0f);  // the whole width is used

  // Taken as a copy before time runs. Index 0 is still the same particle half a second later
  // because none has reached its lifetime of 1 yet.
  const Vec2 first = ps->particles()[0].position;
  e().RunSeconds(0.5);
  const auto& p = ps->particles()[0];
  EXPECT_NEAR(p.velocity.x, 2, 1e-4);
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f * 0.5f, 1e-3);
  EXPECT_NEAR(p.position.x - first.x, 1.0f, 0.02f);
  // Half of 4.905 times 0.25 is about 0.61 down. The tolerance is wider here because adding up
  // frame by frame differs a little from the exact formula.
  EXPECT_NEAR(p.position.y - first.y, -0.5f * 9.81f * 0.5f * 0.25f, 0.05f);
  // Brings the age to 1.05 seconds, just past the lifetime.
  e().RunSeconds(0.55);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, TheShapeScaleSetByCodeWidensWhereParticlesAreBorn) {
  ParticleSystem* ps = System();
  ps->shape.kind = ParticleSystem::ShapeKind::Box;
  ps->shape.scale = {1, 0, 1};
  e().Frame();
  // Changed after the first frame, so a width remembered from the start would show: it would keep
  // births within 0.5 of the centre, where 2.2 allows 1.1.
  ps->shape.scale = {2.2f, ps->shape.scale.y, ps->shape.scale.z};
  ps->Emit(200);
  float maxAbs = 0;
  for (const auto& p : ps->particles()) maxAbs = std::max(maxAbs, std::fabs(p.position.x));
  EXPECT_LE(maxAbs, 1.1f);
  EXPECT_GT(maxAbs, 1.0f);
}

TEST_F(ParticleSystemTest, SizeAndColourFollowTheirKeysOverLife) {
  // Values between keys are linear: at 0.6 the size is a fifth of the way from 1 to 0.5, so 0.9,
  // and the colour is halfway from 0.2 to 1.0. At 0.1 the colour is still before its first key.
  eng::LifeCurve size{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}}};
  eng::LifeGradient colour{{{0.2f, Color{1, 0, 0, 1}}, {1.0f, Color{0, 0, 1, 0}}}};
  struct Case {
    float life, size;
    Color colour;
  } cases[] = {
      {-1, 0, {1, 0, 0, 1}},  // before the first key: held
      {0.1f, 0.2f, {1, 0, 0, 1}},
      {0.6f, 0.9f, {0.5f, 0, 0.5f, 0.5f}},
      {2, 0.5f, {0, 0, 1, 0}},  // after the last: held
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(size.Evaluate(c.life), c.size) << c.life;
    const Color got = colour.Evaluate(c.life);
    EXPECT_NEAR(got.r, c.colour.r, 1e-5) << c.life;
    EXPECT_NEAR(got.b, c.colour.b, 1e-5) << c.life;
    EXPECT_NEAR(got.a, c.colour.a, 1e-5) << c.life;
  }
  // Without keys both give the value that changes nothing when multiplied in: size 1 and white.
  EXPECT_FLOAT_EQ(eng::LifeCurve{}.Evaluate(0.3f), 1);
  EXPECT_EQ(eng::LifeGradient{}.Evaluate(0.3f), Color::White());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsUnlessToldNot) {
  ParticleSystem* party = System("Party");
  ParticleSystem* confetti = System("Confetti", party->gameObject());
  ParticleSystem* stars = System("Stars", confetti->gameObject());
  for (ParticleSystem* p : {party, confetti, stars}) p->rateOverTime = 60;
  e().Frame();
  party->Play();
  e().RunSeconds(0.5);
  for (ParticleSystem* p : {party, confetti, stars}) EXPECT_TRUE(p->isEmitting()) << p->gameObject()->name();
  // Stars sits below Confetti, so its going on shows that the stop stayed with the one system.
  confetti->Stop(false);
  EXPECT_FALSE(confetti->isEmitting());
  EXPECT_TRUE(stars->isEmitting());
  const int left = confetti->particleCount();
  EXPECT_GT(left, 0);
  e().RunSeconds(0.5);
  EXPECT_EQ(confetti->particleCount(), left);  // stopped, not cleared: they live on
  party->Stop();
  EXPECT_FALSE(stars->isEmitting());
  EXPECT_GT(stars->particleCount(), 0);
  // The second argument clears the living particles at once, with no frame needed.
  party->Stop(true, true);
  for (ParticleSystem* p : {party, confetti, stars}) EXPECT_EQ(p->particleCount(), 0);
  // Switching the object off clears what it had.
  party->Play();
  e().RunSeconds(0.2);
  party->gameObject()->SetActive(false);
  EXPECT_EQ(stars->particleCount(), 0);
  EXPECT_FALSE(party->isPlaying());
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesAndTheCapHolds) {
  auto run = [&](std::uint64_t seed) {
    ParticleSystem* ps = System();
    ps->randomSeed = seed;
    ps->shape.kind = ParticleSystem::ShapeKind::Circle;
    ps->startSpeed = {1, 3};
    ps->shape.spread = 180;
    ps->maxParticles = 40;
    e().Frame();
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 40);
    std::vector<float> xs;
    // Adding a birth position to a velocity lets one number per particle reflect both the random
    // place and the random speed and direction.
    for (const auto& p : ps->particles()) xs.push_back(p.position.x + p.velocity.y);
    e().Destroy(ps->gameObject());
    e().Frame();
    return xs;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

class ParticleDrawTest : public ParticleSystemTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 200;
    cfg.height = 100;
  }
};

TEST_F(ParticleDrawTest, OneBatchDrawsEveryParticleWhereItIsInItsColourOverLife) {
  e().CreateObject("Camera")->AddComponent<eng::Camera>()->orthographicSize = 5;  // 10 px per unit
  ParticleSystem* ps = System();
  ps->startSize = 1;  // 10 px squares
  ps->startColors = {Color{1, 0, 0, 1}};
  ps->startLifetime = 1;
  ps->colorOverLifetime.keys = {{0.0f, Color::White()}, {0.6f, Color::White()}, {0.7f, Color{1, 1, 1, 0}}};
  e().Frame();
  // One system moves between emissions and each particle stays where it was born, so three squares
  // stand 60 px apart: x = -6 is pixel 100 - 60 = 40, and y = 2 is 50 + 20 = 70.
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    ps->gameObject()->transform().setPosition({x, 2});
    ps->Emit(1);
  }
  e().Frame();
  EXPECT_EQ(e().roots().size(), 2u);  // no scene object per particle
  for (int x : {40, 100, 160}) EXPECT_EQ(test::ScreenPixel(e(), x, 70), 0xff0000ffu) << x;
  EXPECT_NE(test::ScreenPixel(e(), 70, 70), 0xff0000ffu);
  // Past the transparent key at 0.7 but short of the lifetime of 1, so the squares vanish by
  // fading and not by dying.
  e().RunSeconds(0.75);  // faded out by the colour over life
  for (int x : {40, 100, 160}) EXPECT_NE(test::ScreenPixel(e(), x, 70), 0xff0000ffu) << x;
}

}  // namespace
