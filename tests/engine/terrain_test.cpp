// Terrain from a shape: bodies rest on top of the chain and stay between the walls,
// the baked picture shows grass at the surface, soil below (in every column) and sky
// above, a heal hole starts see-through and fills where heal stamps land, and the
// ground stays in the backdrop while the camera stands.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/terrain/Terrain2D.h"
#include "support/WorldViewFixture.h"

namespace {

using eng::Vec2;

using test::Rgb;
// The colour tests use wide margins because they run on rendered pixels, not on exact palette
// values. Grass must lead both other channels by more than 30.
bool IsGrass(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }
// Soil and the hole's inside share the order red, green, blue and differ in brightness: red above
// 130 is soil, red below 120 is hole. A red of 120 to 130 matches neither, so a half-blended pixel
// cannot pass for one or the other.
bool IsSoil(Rgb c) { return c.r > c.g + 20 && c.g > c.b && c.r > 130; }
bool IsHoleInside(Rgb c) { return c.r > c.g && c.g > c.b && c.r < 120; }
bool IsSky(Rgb c) { return c.b > c.r + 40 && c.b > 180; }

// A hill, a ramp down to a ledge, and a hole, between walls.
const std::vector<Vec2> kShape = {{-12, 0},   {-8, 0},  {-6, 1.5f}, {-4, 1.5f}, {-2, 0}, {1, 0},
                                  {1.8f, -2}, {4.2f, -2}, {5, 0},   {8, 0},    {8, -1.5f}, {12, -1.5f}};

// The frame is 640x360, so at 30 px per unit it shows about 21.3 by 12 units. The sample points
// below have to stay inside that.
class TerrainTest : public test::WorldViewTest<640, 360> {
 protected:
  // T lets a test put a subclass in place of the plain terrain, as the draw counter further down
  // does.
  template <class T = eng::Terrain2D>
  T* Ground(std::vector<eng::Terrain2D::HealHole> holes = {}) {
    MakeCamera(6);  // 30 px per unit
    eng::Object* g = e().CreateObject("Ground");
    auto* t = g->AddComponent<T>();
    t->shape = kShape;
    t->healHoles = std::move(holes);
    // The shape and holes must be set before this call, since Initialize already filters the
    // points. BuildGround is then called directly, so callers can use the collider and the hole
    // pieces without running a frame first.
    EXPECT_TRUE(t->Initialize());
    t->BuildGround();
    return t;
  }
};

TEST_F(TerrainTest, TheChainHoldsBodiesOnTopAndTheWallsKeepThemIn) {
  eng::Terrain2D* t = Ground();
  ASSERT_NE(t->collider(), nullptr);
  EXPECT_FLOAT_EQ(t->SurfaceY(-5), 1.5f);
  // Halfway along the ramp from (-8, 0) to (-6, 1.5), so the height is interpolated to 0.75. Left
  // of the first point, at -20, the height of that end point holds.
  EXPECT_FLOAT_EQ(t->SurfaceY(-7), 0.75f);
  EXPECT_FLOAT_EQ(t->SurfaceY(-20), 0);
  EXPECT_FLOAT_EQ(t->BottomY(), -2 - t->depth);
  struct Case {
    const char* what;
    Vec2 from, velocity;
    float minX, maxX, restY;  // where it must end: x range and the surface under it
  };
  // The flung balls start at 60 units a second, two to four units from where they must stop, so
  // only the end walls can keep them inside x = -12 to 12.
  const Case cases[] = {
      {"dropped on the hill", {-5, 4}, {0, 0}, -5.5f, -4.5f, 1.5f},
      {"dropped into the hole", {3, 3}, {0, 0}, 1.8f, 4.2f, -2},
      {"flung at the right wall", {10, 1}, {60, 5}, 8, 12, -1.5f},
      {"flung at the left wall", {-10, 1}, {-60, 5}, -12, -8, 0},
  };
  for (const Case& c : cases) {
    eng::Object* b = e().CreateObject("Ball");
    b->transform().setPosition(c.from);
    auto* rb = b->AddComponent<eng::Rigidbody2D>();
    b->AddComponent<eng::CircleCollider2D>()->setRadius(0.3f);
    rb->setVelocity(c.velocity);
    // Damping takes the speed out of the flung balls, so that they lie still when the 4 seconds
    // are over.
    rb->setLinearDamping(0.5f);
    e().RunSeconds(4);
    const Vec2 p = b->transform().position();
    EXPECT_GE(p.x, c.minX) << c.what;
    EXPECT_LE(p.x, c.maxX) << c.what;
    // The position is the ball's centre, so a resting ball sits its radius of 0.3 above the
    // surface. The height is taken at the x where it stopped, not where it was dropped.
    EXPECT_NEAR(p.y, t->SurfaceY(p.x) + 0.3f, 0.15f) << c.what << " rests on the surface";
    // The ball goes before the next case starts, so that no later ball can land on it.
    e().Destroy(b);
    e().RunFrames(1);
  }
}

TEST_F(TerrainTest, ThePictureShowsGrassAtTheSurfaceSoilBelowAndSkyAbove) {
  eng::Terrain2D* t = Ground();
  e().RenderNow();
  Shot("terrain.png");
  // Columns on the flat, on the hill's top, on the ramp's middle and on the ledge.
  for (float x : {-10.0f, -5.0f, -7.0f, 10.0f}) {
    // The samples follow the surface of their own column: 0.6 units up is 18 px of clearance, 0.2
    // down is 6 px into the grass and 1.2 down is 36 px, past it.
    const float s = t->SurfaceY(x);
    EXPECT_TRUE(IsSky(At({x, s + 0.6f}))) << "sky above x=" << x;
    EXPECT_TRUE(IsGrass(At({x, s - 0.2f}))) << "grass at the surface, x=" << x;
    EXPECT_TRUE(IsSoil(At({x, s - 1.2f}))) << "soil below, x=" << x;
    EXPECT_TRUE(IsSoil(At({x, -5.8f}))) << "deep soil, x=" << x;
  }
  // The picture is baked in pieces of columns at once: every column of it is there.
  int bare = 0;
  // The step is one pixel, so the sweep of 21 units visits about 630 neighbouring columns.
  // Failures are counted, and one message gives the total instead of one per column.
  for (float x = -10.5f; x <= 10.5f; x += 1.0f / 30) bare += !IsSoil(At({x, -4}));
  EXPECT_EQ(bare, 0) << "columns without soil 2 units under the lowest surface";
}

TEST_F(TerrainTest, AHealHoleStartsSeeThroughAndFillsWhereStampsLand) {
  // 1 and 5 are the x of the shape's two rim points at height 0; the floor between them lies at
  // -2.
  eng::Terrain2D* t = Ground({{1, 5}});
  ASSERT_EQ(t->holePieces().size(), 1u);
  eng::DestructibleSprite* piece = t->holePieces()[0];
  ASSERT_NE(piece, nullptr);
  e().RenderNow();
  Shot("hole.png");
  const Vec2 inHole{3, -1};
  const Rgb before = At(inHole);
  EXPECT_TRUE(IsHoleInside(before)) << "the hole's inside is drawn dark, not sky";
  // The pixel is dark while the piece itself has alpha 0 there, so the dark colour comes from
  // behind the piece and not from its own pixels.
  EXPECT_EQ(piece->AlphaAtWorld(inHole), 0);

  auto shape = eng::Texture::Solid(8, 8, 0xffffffffu, "stamp");
  EXPECT_GE(eng::DestructibleSprite::StampAll(inHole, {1, 1}, 0, shape.get(), eng::Color::White(),
                                              eng::DestructibleSprite::kAllLayers, eng::StampMode::Heal),
            1);
  EXPECT_EQ(piece->AlphaAtWorld(inHole), 255);
  EXPECT_EQ(piece->AlphaAtWorld({3, 0.5f}), 0) << "nothing heals above the rim line";
  // AlphaAtWorld answers right after the stamp, but the colours come from the rendered picture, so
  // a new frame is needed before they are checked.
  e().RenderNow();
  EXPECT_TRUE(IsSoil(At(inHole))) << "the filled spot shows soil";
  // This point is 0.8 units below the stamp's centre, beyond the reach of a stamp one unit high.
  EXPECT_TRUE(IsHoleInside(At({3, -1.8f}))) << "the rest of the hole stays dark";
}

// Counts the calls to Draw and passes them on, so the picture stays that of the plain terrain.
class CountingTerrain : public eng::Terrain2D {
  KR_COMPONENT(CountingTerrain, eng::Terrain2D)
 public:
  int draws = 0;
  void Draw(eng::Renderer& r, const eng::Camera& cam) override {
    ++draws;
    eng::Terrain2D::Draw(r, cam);
  }
};

TEST_F(TerrainTest, TheGroundStaysInTheBackdropWhileTheCameraStands) {
  auto* t = Ground<CountingTerrain>();
  // The first frames may draw the ground to fill the backdrop. The count is taken after them, and
  // only its growth is checked.
  for (int i = 0; i < 3; ++i) e().RenderNow();
  const int draws = t->draws;
  std::vector<std::uint32_t> kept(640 * 360), fresh(640 * 360);
  e().RenderNow();
  SDL_RenderReadPixels(e().renderer()->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, kept.data(), 640 * 4);
  e().renderer()->allowBackdrop = false;
  e().RenderNow();
  SDL_RenderReadPixels(e().renderer()->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, fresh.data(), 640 * 4);
  // Two frames were rendered since the count was taken. The one with the backdrop must add nothing
  // and the one without it adds one.
  EXPECT_EQ(t->draws, draws + 1) << "drawn once more, for the frame without a backdrop";
  EXPECT_EQ(kept, fresh) << "the kept backdrop is the ground as drawn";
  e().renderer()->allowBackdrop = true;
  camera->transform().setPosition({1, 0});
  e().RenderNow();
  EXPECT_EQ(t->draws, draws + 2);
  EXPECT_TRUE(IsGrass(At({-5, 1.3f}))) << "a moved camera draws the ground where it now is";
}

TEST_F(TerrainTest, PointsRunningBackAreDroppedAndTooFewBuildNothing) {
  eng::Object* g = e().CreateObject("Ground");
  auto* t = g->AddComponent<eng::Terrain2D>();
  // The third point goes back from x = 2 to x = 1 and is dropped. The fourth, at x = 4, is still
  // ahead of the last one kept, so three remain.
  t->shape = {{0, 0}, {2, 0}, {1, 5}, {4, 1}};
  EXPECT_TRUE(t->Initialize());
  EXPECT_EQ(t->shape.size(), 3u);
  auto* lone = e().CreateObject("Lone")->AddComponent<eng::Terrain2D>();
  // One point makes no segment, so there is nothing to build a chain or a picture from.
  lone->shape = {{0, 0}};
  lone->BuildGround();
  EXPECT_EQ(lone->collider(), nullptr);
  EXPECT_FALSE(lone->built());
}

}  // namespace
