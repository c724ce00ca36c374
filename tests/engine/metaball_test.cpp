// The metaball spawner: a pool of circle bodies cloned from a template, poured in
// game time while the stop switch is clear, each with a life clock and one
// end-of-life call; reset, size change, reuse of the oldest particle; dirt that
// stays on the ground; and the merged-blob drawing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/metaball/MetaballRenderer.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftRaster.h"
#include "support/EngineFixture.h"

namespace {

using eng::MetaballParticle;
using eng::MetaballSpawner;
using eng::Object;
using eng::Vec2;

// Counts its end-of-life calls, and where it was when each came.
class CountingParticle : public MetaballParticle {
  KR_COMPONENT(CountingParticle, MetaballParticle)
 public:
  int ends = 0;
  Vec2 endedAt;
  bool activeAtEnd = true;
  void OnEndOfLife() override {
    ++ends;
    endedAt = transform().position();
    activeAtEnd = gameObject()->activeSelf();
  }
};

eng::Template CountingTemplate(const std::string& name) {
  return {name, [](Object& o) { o.AddComponent<CountingParticle>(); }};
}

class ParticlesTest : public test::EngineTest {
 protected:
  struct Settings {
    int pool = 50;
    float interval = 0.05f;
    float lifetime = -1;
    Vec2 at{0, 0};
    Vec2 launch{0, 0};
    float radius = 0.12f;
    int sortingOrder = 5;
  };
  MetaballSpawner* Spawner(const eng::Template& t, const Settings& s, Object* parent = nullptr) {
    MetaballSpawner* sp = nullptr;
    e().Build("Spawner", [&](Object& o) {
      o.transform().setLocalPosition(s.at);
      sp = o.AddComponent<MetaballSpawner>();
      sp->particleRadius = s.radius;
      sp->sortingOrder = s.sortingOrder;
      sp->particleTemplate = t;
      sp->poolSize = s.pool;
      sp->emissionInterval = s.interval;
      sp->particleLifetime = s.lifetime;
      sp->launchVelocity = s.launch;
    }, parent);
    e().RunFrames(1);  // its first-activation step is due before it can pour
    return sp;
  }
  // Floating particles stay where they are emitted.
  void NoGravity() { eng::PhysicsWorld::Get().SetGravity({0, 0}); }
  static std::vector<CountingParticle*> Live(MetaballSpawner& s) {
    std::vector<CountingParticle*> r;
    for (auto& o : s.pool())
      if (o && o.get()->activeSelf()) r.push_back(o.get()->GetComponent<CountingParticle>());
    return r;
  }
  static CountingParticle* Particle(MetaballSpawner& s, std::size_t i) {
    return s.pool()[i].get()->GetComponent<CountingParticle>();
  }
};

// --- the pool --------------------------------------------------------------------------------------

TEST_F(ParticlesTest, ThePoolIsInactiveSceneRootsNamedAfterTheTemplateWithCircleBodies) {
  eng::Template withBody{"Dirt_Tiko", [](Object& o) {
    o.AddComponent<CountingParticle>();
    o.AddComponent<eng::Rigidbody2D>()->setBullet(true);
    o.AddComponent<eng::CircleCollider2D>()->setRadius(0.3f);
  }};
  Object* vehicle = e().CreateObject("Vehicle");
  MetaballSpawner* kopu = Spawner(CountingTemplate("Dirt_Kopu"), {.pool = 8}, vehicle);
  MetaballSpawner* tiko = Spawner(withBody, {.pool = 5});
  struct {
    MetaballSpawner* spawner;
    std::string name;
    std::size_t pool;
    float radius;
  } cases[] = {{kopu, "Dirt_Kopu", 8, kopu->particleRadius}, {tiko, "Dirt_Tiko", 5, 0.3f}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.spawner->pool().size(), c.pool);
    EXPECT_FLOAT_EQ(c.spawner->radius(), c.radius);
    for (auto& o : c.spawner->pool()) {
      ASSERT_TRUE(o);
      EXPECT_EQ(o.get()->name(), c.name);
      EXPECT_EQ(o.get()->parent(), nullptr);
      EXPECT_FALSE(o.get()->activeSelf());
      EXPECT_EQ(o.get()->GetComponents<MetaballParticle>().size(), 1u) << "the template's own particle is kept";
      EXPECT_EQ(o.get()->GetComponent<CountingParticle>()->spawner(), c.spawner);
      auto* rb = o.get()->GetComponent<eng::Rigidbody2D>();
      ASSERT_NE(rb, nullptr);
      EXPECT_FALSE(rb->isBullet());
      EXPECT_TRUE(rb->sleepingAllowed());
      ASSERT_NE(o.get()->GetComponent<eng::CircleCollider2D>(), nullptr);
      EXPECT_FLOAT_EQ(o.get()->GetComponent<eng::CircleCollider2D>()->radius(), c.radius);
    }
    EXPECT_EQ(c.spawner->AliveCount(), 0);
    EXPECT_TRUE(c.spawner->stop());
  }
}

TEST_F(ParticlesTest, ThePoolDiesWithItsSpawner) {
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 6});
  s->Burst(3);
  e().RunFrames(2);
  std::vector<eng::Ref<Object>> pool = s->pool();
  eng::Destroy(s->gameObject());
  e().RunFrames(1);
  for (auto& o : pool) EXPECT_FALSE(o);
}

// --- emission ----------------------------------------------------------------------------------------

TEST_F(ParticlesTest, PoursOneParticlePerIntervalOfGameTimeWhateverTheFrameRate) {
  // The first particle comes in the step the switch is cleared, then one per interval:
  // 1 + floor(seconds / interval).
  struct {
    float interval;
    int fps;
    double seconds;
    int expected;
  } cases[] = {
      {0.07f, 60, 1.0, 15}, {0.07f, 30, 1.0, 15}, {0.07f, 20, 1.0, 15},
      {0.3f, 60, 2.0, 7},   {0.006f, 60, 0.5, 84},  // several in one frame
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " s at " << c.fps << " fps");
    e().SetFrameRate(c.fps);
    MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 200, .interval = c.interval});
    s->SetStop(false);
    e().RunSeconds(c.seconds);
    EXPECT_EQ(s->AliveCount(), c.expected);
    eng::Destroy(s->gameObject());
    e().RunFrames(1);
  }
}

TEST_F(ParticlesTest, TheStopSwitchHoldsThePourAndBurstsIgnoreIt) {
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 100, .interval = 0.1f});
  e().RunSeconds(1);
  EXPECT_EQ(s->AliveCount(), 0) << "a spawner starts stopped";
  s->SetStop(false);
  e().RunSeconds(0.55);
  EXPECT_EQ(s->AliveCount(), 6);
  s->SetStop(true);
  e().RunSeconds(1);
  EXPECT_EQ(s->AliveCount(), 6);
  s->Burst(4);
  e().RunFrames(1);
  EXPECT_EQ(s->AliveCount(), 10);
  e().RunSeconds(1);
  EXPECT_EQ(s->AliveCount(), 10);
}

TEST_F(ParticlesTest, ParticlesLeaveFromTheSpawnerWithTheLaunchTurnedByItsWorldRotation) {
  NoGravity();
  Object* arm = e().CreateObject("Arm");
  arm->transform().setPosition({3, 1});
  arm->transform().setLocalRotation(90);
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.at = {1, 0}, .launch = {0, -2}}, arm);
  s->Burst(1);
  e().RunFrames(1);
  ASSERT_EQ(Live(*s).size(), 1u);
  Object* p = Live(*s)[0]->gameObject();
  const Vec2 at = p->transform().position();
  EXPECT_NEAR(at.x, 3, 1e-4);  // (1, 0) turned by 90 degrees, from (3, 1)
  EXPECT_NEAR(at.y, 2, 1e-4);
  const Vec2 v = p->GetComponent<eng::Rigidbody2D>()->velocity();
  EXPECT_NEAR(v.x, 2, 1e-4);  // (0, -2) turned by 90 degrees
  EXPECT_NEAR(v.y, 0, 1e-4);
  // Poured dirt stays where it fell when the vehicle drives on.
  arm->transform().setPosition({-10, 1});
  e().RunFrames(1);
  EXPECT_GT(p->transform().position().x, 2.9f);
}

TEST_F(ParticlesTest, AFullPoolReusesAFreeParticleFirstAndOtherwiseTheOldest) {
  NoGravity();
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 4});
  for (int i = 0; i < 4; ++i) {
    s->transform().setPosition({float(i), 0});
    s->Burst(1);
    e().RunFrames(1);
  }
  ASSERT_EQ(s->AliveCount(), 4);
  // Particle 2 ends its life: the next emission takes it, not the oldest.
  Particle(*s, 2)->SetLifetime(0);
  e().RunFrames(2);
  ASSERT_EQ(s->AliveCount(), 3);
  s->transform().setPosition({10, 0});
  s->Burst(1);
  e().RunFrames(1);
  EXPECT_NEAR(Particle(*s, 2)->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(Particle(*s, 0)->transform().position().x, 0, 1e-4);
  // All alive: the one emitted first goes, its life cut short without an end-of-life call.
  s->transform().setPosition({20, 0});
  s->Burst(1);
  e().RunFrames(1);
  EXPECT_EQ(s->AliveCount(), 4);
  EXPECT_NEAR(Particle(*s, 0)->transform().position().x, 20, 1e-4);
  EXPECT_EQ(Particle(*s, 0)->ends, 0);
  s->Burst(1);
  e().RunFrames(1);
  EXPECT_NEAR(Particle(*s, 1)->transform().position().x, 20, 1e-4) << "then the next oldest";
  EXPECT_NEAR(Particle(*s, 2)->transform().position().x, 10, 1e-4);
}

// --- life ----------------------------------------------------------------------------------------------

TEST_F(ParticlesTest, WhenTheClockPassesTheLifetimeTheParticleGoesBackOnceWithOneEndOfLifeCall) {
  for (float life : {0.0f, 0.5f, 1.2f}) {
    SCOPED_TRACE(life);
    MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 3, .lifetime = life});
    s->Burst(1);
    e().RunFrames(1);
    ASSERT_EQ(Live(*s).size(), 1u);
    CountingParticle* p = Live(*s)[0];
    EXPECT_FLOAT_EQ(p->lifetime(), life);
    if (life > 0) {
      e().RunSeconds(life - 0.05);
      EXPECT_TRUE(p->gameObject()->activeSelf());
      EXPECT_EQ(p->ends, 0);
    }
    e().RunSeconds(0.1);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(p->ends, 1);
    EXPECT_FALSE(p->activeAtEnd) << "deactivated before its end-of-life call";
    EXPECT_EQ(p->lifeClock(), 0);
    e().RunSeconds(2);
    EXPECT_EQ(p->ends, 1);
    eng::Destroy(s->gameObject());
    e().RunFrames(1);
  }
}

TEST_F(ParticlesTest, SettingTheLifetimeRestartsTheClock) {
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.lifetime = 1});
  s->Burst(1);
  e().RunFrames(1);
  CountingParticle* p = Live(*s)[0];
  e().RunSeconds(0.8);
  EXPECT_GT(p->lifeClock(), 0.7f);
  p->SetLifetime(1);
  EXPECT_EQ(p->lifeClock(), 0);
  e().RunSeconds(0.9);  // 1.7 s after the emission
  EXPECT_TRUE(p->gameObject()->activeSelf());
  e().RunSeconds(0.2);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(p->ends, 1);
}

TEST_F(ParticlesTest, ANegativeLifetimeIsEndless) {
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.lifetime = -1});
  s->Burst(3);
  e().RunFrames(1);
  e().RunSeconds(30);
  EXPECT_EQ(s->AliveCount(), 3);
  for (CountingParticle* p : Live(*s)) EXPECT_EQ(p->ends, 0);
}

TEST_F(ParticlesTest, ResetStopsThePourAndSendsTheLiveDirtAwayWithinHalfASecondToThreeSeconds) {
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 40, .interval = 0.02f});
  s->transform().setLocalRotation(35);
  s->launchVelocity = {3, 1};
  s->SetStop(false);
  e().RunSeconds(0.5);
  const int poured = s->AliveCount();
  ASSERT_GT(poured, 20);
  s->Burst(5);
  s->ResetSpawner();
  EXPECT_TRUE(s->stop());
  EXPECT_EQ(s->transform().localRotation(), 0);
  EXPECT_EQ(s->launchVelocity, (Vec2{0, -2}));
  float shortest = 10, longest = 0;
  for (CountingParticle* p : Live(*s)) {
    EXPECT_EQ(p->lifeClock(), 0);
    shortest = std::min(shortest, p->lifetime());
    longest = std::max(longest, p->lifetime());
  }
  EXPECT_GE(shortest, 0.5f);
  EXPECT_LE(longest, 3.0f);
  EXPECT_LT(shortest + 0.5f, longest) << "lives are drawn, not all the same";
  e().RunFrames(1);
  EXPECT_EQ(s->AliveCount(), poured) << "the pending burst was dropped";
  e().RunSeconds(0.45);
  EXPECT_EQ(s->AliveCount(), poured);
  e().RunSeconds(2.6);
  EXPECT_EQ(s->AliveCount(), 0);
}

TEST_F(ParticlesTest, ChangeSizeMultipliesEveryPooledParticlesRotationAndKeepsItsScale) {
  NoGravity();
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 3});
  s->Burst(1);
  e().RunFrames(1);
  for (auto& o : s->pool()) o.get()->transform().setLocalRotation(40);
  s->ChangeSize(0.5f);
  for (auto& o : s->pool()) {
    EXPECT_FLOAT_EQ(o.get()->transform().localRotation(), 20);
    EXPECT_EQ(o.get()->transform().localScale(), (Vec2{1, 1}));
  }
}

// --- on the ground ----------------------------------------------------------------------------------

float Ground(float x) { return -3.0f + 0.05f * x * x + 0.4f * std::sin(x * 1.1f); }

TEST_F(ParticlesTest, PouredDirtStaysAboveAStaticGround) {
  std::vector<Vec2> pts;
  // Right to left: the chain holds on its upper side.
  for (float x = 10; x >= -10.001f; x -= 0.25f) pts.push_back({x, Ground(x)});
  e().Build("Ground", [&](Object& o) { o.AddComponent<eng::ChainCollider2D>()->setPoints(pts); });
  MetaballSpawner* s =
      Spawner(CountingTemplate("Dirt"), {.pool = 300, .interval = 0.01f, .at = {-1, 2}, .launch = {2, -1}});
  s->SetStop(false);
  e().RunSeconds(3);
  s->SetStop(true);
  e().RunSeconds(4);
  ASSERT_EQ(s->AliveCount(), 300);
  int below = 0;
  for (CountingParticle* p : Live(*s)) {
    const Vec2 at = p->transform().position();
    below += at.y < Ground(at.x);
  }
  EXPECT_EQ(below, 0);
}

// --- drawing ------------------------------------------------------------------------------------------

class ParticlesDrawTest : public ParticlesTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 200;
    cfg.height = 200;
  }
  // Red, green, blue of a screen pixel, y-up like world space.
  std::array<int, 3> Rgb(int x, int y) {
    const std::uint32_t px = test::ScreenPixel(e(), x, y);
    return {int(px >> 24 & 0xff), int(px >> 16 & 0xff), int(px >> 8 & 0xff)};
  }
  static bool Near(std::array<int, 3> px, eng::Color c, int tolerance) {
    const int want[3] = {int(c.r * 255), int(c.g * 255), int(c.b * 255)};
    for (int i = 0; i < 3; ++i)
      if (std::abs(px[std::size_t(i)] - want[i]) > tolerance) return false;
    return true;
  }
};

TEST_F(ParticlesDrawTest, NeighbouringParticlesMergeIntoOneBlobWithOneRim) {
  ASSERT_NE(e().renderer(), nullptr);
  e().CreateObject("Camera")->AddComponent<eng::Camera>()->orthographicSize = 2;  // 50 pixels per unit
  NoGravity();
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 4, .radius = 0.4f});
  const float r = 20;  // pixels
  const eng::Color fill = eng::Color::Hex(0xd08040), rim = eng::Color::Hex(0x202020);
  s->fillColor = fill;
  s->outlineColor = rim;
  // Two grains side by side, their centres a grain's width apart, touching.
  for (float x : {-0.4f, 0.4f}) {
    s->transform().setPosition({x, 0});
    s->Burst(1);
    e().RunFrames(1);
  }
  e().RenderNow();
  auto* renderer = e().FindObjectOfType<eng::MetaballRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->drawnCount(), 2);
  const eng::Color sky = eng::Color::Hex(0x9fd8f5);
  const float fillR = r * renderer->fillScale, rimR = fillR + r * renderer->outlineWidth;
  // Over the join, how far up each disc reaches.
  const float fillUp = std::sqrt(fillR * fillR - r * r), rimUp = std::sqrt(rimR * rimR - r * r);
  EXPECT_TRUE(Near(Rgb(100, 100), fill, 30)) << "between the grains: filled, no rim";
  // Where the right grain's rim would cut into the left grain, the left one's fill shows.
  EXPECT_TRUE(Near(Rgb(int(100 + r - (fillR + rimR) / 2), 100), fill, 30));
  EXPECT_TRUE(Near(Rgb(100, int(100 + fillUp - 2)), fill, 30));
  EXPECT_TRUE(Near(Rgb(100, int(100 + (fillUp + rimUp) / 2)), rim, 30)) << "one rim over the join";
  EXPECT_TRUE(Near(Rgb(int(100 - r - (fillR + rimR) / 2), 100), rim, 30)) << "the rim, left";
  EXPECT_TRUE(Near(Rgb(int(100 - r - rimR - 3), 100), sky, 4)) << "outside";
  // The dirt keeps showing while its spawner's object is switched off.
  s->gameObject()->SetActive(false);
  e().RenderNow();
  EXPECT_TRUE(Near(Rgb(100, 100), fill, 30));
  // Gone grains leave nothing behind.
  for (CountingParticle* p : Live(*s)) p->SetLifetime(0);
  e().RunFrames(2);
  e().RenderNow();
  EXPECT_EQ(renderer->drawnCount(), 0);
  EXPECT_TRUE(Near(Rgb(100, 100), sky, 4));
}

TEST_F(ParticlesDrawTest, AGrainThatMovesLeavesNothingBehindAndAStillHeapKeepsShowing) {
  ASSERT_NE(e().renderer(), nullptr);
  e().CreateObject("Camera")->AddComponent<eng::Camera>()->orthographicSize = 2;  // 50 pixels per unit
  NoGravity();
  MetaballSpawner* s = Spawner(CountingTemplate("Dirt"), {.pool = 2, .radius = 0.2f});
  const eng::Color fill = eng::Color::Hex(0xd08040), rim = eng::Color::Hex(0x202020);
  s->fillColor = fill;
  s->outlineColor = rim;
  s->launchVelocity = {0, 0};
  for (float x : {-0.3f, 0.3f}) {  // 30 pixels apart: one heap
    s->transform().setPosition({x, 0});
    s->Burst(1);
    e().RunFrames(1);
  }
  const eng::Color sky = eng::Color::Hex(0x9fd8f5);
  e().RenderNow();
  ASSERT_TRUE(Near(Rgb(75, 100), fill, 30));
  ASSERT_TRUE(Near(Rgb(125, 100), fill, 30));
  // Nothing moved: the kept picture must still be drawn, frame after frame.
  e().RenderNow();
  e().RenderNow();
  EXPECT_TRUE(Near(Rgb(75, 100), fill, 30));
  EXPECT_TRUE(Near(Rgb(125, 100), fill, 30));
  // The left grain goes up into empty sky; the right one stays, next to where the
  // left one was, so a stale picture of it would show.
  std::vector<CountingParticle*> live = Live(*s);
  ASSERT_EQ(live.size(), 2u);
  CountingParticle* left = live[0]->transform().position().x < 0 ? live[0] : live[1];
  left->transform().setPosition({-0.3f, 1.2f});
  e().RunFrames(1);
  e().RenderNow();
  EXPECT_TRUE(Near(Rgb(75, 100), sky, 4)) << "where the grain was";
  EXPECT_TRUE(Near(Rgb(85, 160), fill, 30)) << "where it went";
  EXPECT_TRUE(Near(Rgb(125, 100), fill, 30)) << "the grain that stayed";
  // A grain that goes away takes its picture with it; the other one stays drawn.
  left->SetLifetime(0);
  e().RunFrames(2);
  e().RenderNow();
  EXPECT_EQ(e().FindObjectOfType<eng::MetaballRenderer>()->drawnCount(), 1);
  EXPECT_TRUE(Near(Rgb(85, 160), sky, 4));
  EXPECT_TRUE(Near(Rgb(125, 100), fill, 30));
}

// The plain way the dirt was once painted, grain by grain over the whole picture: every
// rim disc, then every fill disc, each row's span filled and its two end pixels mixed
// in by their cover, the discs exactly where the grains are. What the renderer paints
// (each disc placed to a sixteenth of a pixel) must look the same.
namespace plain {
std::uint32_t Mix(std::uint32_t from, std::uint32_t to, float k) {
  const std::uint32_t fromA = from >> 24;
  const std::uint32_t a = std::max(fromA, std::uint32_t(k * 255 + 0.5f));
  if (fromA == 0 || ((from ^ to) & 0x00ffffffu) == 0) return (to & 0x00ffffffu) | a << 24;
  const int ik = int(k * 256);
  std::uint32_t rgb = 0;
  for (int s = 0; s < 24; s += 8) {
    const int f = int(from >> s & 0xff), t = int(to >> s & 0xff);
    rgb |= std::uint32_t(f + ((t - f) * ik >> 8)) << s;
  }
  return rgb | a << 24;
}
void Disc(std::vector<std::uint32_t>& pic, int w, int h, float cx, float cy, float rad, std::uint32_t col) {
  for (int y = std::max(0, int(std::floor(cy - rad))); y <= std::min(h - 1, int(std::ceil(cy + rad))); ++y) {
    const float dy = float(y) + 0.5f - cy, h2 = rad * rad - dy * dy;
    if (h2 <= 0) continue;
    const float hw = std::sqrt(h2), left = cx - hw, right = cx + hw;
    const int xl = int(std::floor(left)), xr = int(std::floor(right));
    std::uint32_t* row = pic.data() + std::size_t(y) * std::size_t(w);
    auto cover = [&](int x, float k) {
      if (x >= 0 && x < w) row[x] = Mix(row[x], col, std::clamp(k, 0.0f, 1.0f));
    };
    if (xl == xr) {
      cover(xl, right - left);
      continue;
    }
    cover(xl, float(xl + 1) - left);
    for (int x = std::max(xl + 1, 0); x < std::min(xr, w); ++x) row[x] = col;
    cover(xr, right - float(xr));
  }
}
std::uint32_t Pack(eng::Color c, float shade = 1.0f) {
  auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return ch(c.r * shade) | ch(c.g * shade) << 8 | ch(c.b * shade) << 16 | 0xff000000u;
}
}  // namespace plain

TEST_F(ParticlesDrawTest, HeapsLookAsIfPaintedGrainByGrain) {
  ASSERT_NE(e().renderer(), nullptr);
  auto* cam = e().CreateObject("Camera")->AddComponent<eng::Camera>();
  cam->orthographicSize = 2;  // 50 pixels per unit
  NoGravity();
  // Two heaps of one dirt, crowded as poured dirt is, and a few grains of another dirt
  // with a rim of its own over the right heap; one heap runs off the picture's top.
  MetaballSpawner* a = Spawner(CountingTemplate("Dirt"), {.pool = 90, .radius = 0.1f});
  MetaballSpawner* b = Spawner(CountingTemplate("Dirt_Other"), {.pool = 12, .radius = 0.13f});
  a->fillColor = eng::Color::Hex(0xb07040);
  a->outlineColor = eng::Color::Hex(0x402010);
  b->fillColor = eng::Color::Hex(0x907060);
  b->outlineColor = eng::Color::Hex(0x101030);
  a->Burst(90);
  b->Burst(12);
  e().RunFrames(1);
  std::uint32_t seed = 7;
  auto next = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
  for (auto& o : a->pool()) {
    const bool left = next() < 0.5f;
    o.get()->transform().setPosition({(left ? -1.0f : 0.8f) + next() * 0.9f, (left ? -1.3f : 1.4f) + next() * 0.8f});
  }
  for (auto& o : b->pool()) o.get()->transform().setPosition({0.9f + next() * 0.7f, 1.5f + next() * 0.5f});

  eng::Renderer& r = *e().renderer();
  const int w = r.width(), h = r.height();
  auto frame = [&] {
    e().RenderNow();
    std::vector<std::uint32_t> px(std::size_t(w * h));
    SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
    return px;
  };
  auto* renderer = e().FindObjectOfType<eng::MetaballRenderer>();
  ASSERT_NE(renderer, nullptr);
  // As drawn, then zoomed in (bigger discs, grains beyond every edge): the discs of the
  // first size are let go and new ones worked out.
  for (float size : {2.0f, 1.3f}) {
    SCOPED_TRACE(size);
    cam->orthographicSize = size;
    renderer->SetEnabled(false);
    std::vector<std::uint32_t> want = frame();
    renderer->SetEnabled(true);
    const std::vector<std::uint32_t> got = frame();
    if (size == 2.0f) {
      EXPECT_EQ(renderer->drawnCount(), 102);
    }

    // The same grains painted the plain way and laid over the frame without them.
    std::vector<std::uint32_t> pic(std::size_t(w * h), 0);
    const float ppu = cam->PixelsPerUnit();
    const float shades[7] = {1.0f, 0.94f, 1.05f, 0.97f, 1.08f, 0.91f, 1.02f};
    struct Grain {
      float x, y, fill, rim;
      std::uint32_t fillRgba, rimRgba;
    };
    std::vector<Grain> grains;
    for (MetaballSpawner* s : {a, b}) {
      const float rr = s->radius() * ppu, fill = rr * renderer->fillScale;
      for (std::size_t i = 0; i < s->pool().size(); ++i) {
        const Vec2 p = s->pool()[i].get()->transform().position();
        grains.push_back({p.x * ppu + float(w) * 0.5f, float(h) * 0.5f - p.y * ppu, fill,
                          fill + std::max(1.5f, rr * renderer->outlineWidth), plain::Pack(s->fillColor, shades[i % 7]),
                          plain::Pack(s->outlineColor)});
      }
    }
    for (const Grain& g : grains) plain::Disc(pic, w, h, g.x, g.y, g.rim, g.rimRgba);
    for (const Grain& g : grains) plain::Disc(pic, w, h, g.x, g.y, g.fill, g.fillRgba);
    eng::soft::BlendPicture({want.data(), w, h, w}, {pic.data(), w, h, w}, 0, 0);

    // A disc placed a thirty-second of a pixel off moves its edge's cover a little, and
    // at the tip of a disc, where a row is a sliver, a little more: the pixels a disc's
    // edge cuts may differ, a few of them plainly, the dirt as a whole by a fraction of
    // a level; a span filled a pixel too short or too long shows as many plain misses.
    int dirt = 0, off = 0, plainly = 0;
    long sum = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      dirt += pic[i] != 0;
      int d = 0;
      for (int c = 0; c < 24; c += 8) d = std::max(d, std::abs(int(got[i] >> c & 255) - int(want[i] >> c & 255)));
      off += d > 8;
      plainly += d > 24;
      sum += d;
    }
    EXPECT_GT(dirt, w * h / 20) << "the heaps should cover a good part of the picture";
    EXPECT_LE(off, dirt / 100) << "of " << dirt << " pixels with dirt, more than 8 levels off";
    EXPECT_LE(plainly, dirt / 500) << "of " << dirt << " pixels with dirt, more than 24 levels off";
    EXPECT_LE(double(sum) / dirt, 0.5) << "levels off on average over the dirt";
  }
}

TEST_F(ParticlesDrawTest, SpawnersOfOneSortingOrderShareOneRenderer) {
  Spawner(CountingTemplate("Dirt_Kopu"), {});
  Spawner(CountingTemplate("Dirt_Tiko"), {});
  Spawner(CountingTemplate("Dirt_Rumo"), {.sortingOrder = 9});
  auto renderers = e().FindObjectsOfType<eng::MetaballRenderer>();
  ASSERT_EQ(renderers.size(), 2u);
  EXPECT_NE(renderers[0]->sortingOrder, renderers[1]->sortingOrder);
}

}  // namespace
