// Destructible ground: heal and cut stamps under a shape placed in the world, the
// layer mask, the sprite's own pixel copy, and the upload of stamped pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/runtime/Engine.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;
using eng::StampMode;
using eng::Vec2;

constexpr std::uint32_t kAll = eng::DestructibleSprite::kAllLayers;

// A 16x16 shape whose alpha a function decides, from texel (x, y) counted from the bottom.
std::shared_ptr<eng::Texture> Shape(const std::function<bool(int, int)>& opaque) {
  auto t = eng::Texture::Solid(16, 16, 0x00000000, "shape");
  SDL_Surface* s = t->surface();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      static_cast<std::uint8_t*>(s->pixels)[(15 - y) * s->pitch + x * 4 + 3] = opaque(x, y) ? 255 : 0;
  return t;
}

std::shared_ptr<eng::Texture> Disc() {
  return Shape([](int x, int y) { return std::hypot(x + 0.5f - 8, y + 0.5f - 8) <= 8; });
}

class DestructibleTest : public test::EngineTest {
 protected:
  // 40x40 pixels at 10 per unit: a 4x4 square centred on its object. Opaque white,
  // with a mask that starts it empty, so every healed pixel shows.
  eng::DestructibleSprite* Ground(Vec2 at = {0, 0}, int layer = 0, bool startEmpty = true) {
    eng::Object* o = e().CreateObject("Ground");
    o->transform().setPosition(at);
    auto* d = o->AddComponent<eng::DestructibleSprite>();
    d->sprite = eng::MakeSprite(eng::Texture::Solid(40, 40, 0xffffffff, "ground"), {0.5f, 0.5f}, 10);
    if (startEmpty) d->mask = eng::Texture::Solid(40, 40, 0x00000000, "pit");
    d->layer = layer;
    return d;
  }
  static int CountOpaque(eng::DestructibleSprite& d) {
    int n = 0;
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x) n += d.AlphaAt(x, y) > 0;
    return n;
  }
};

TEST_F(DestructibleTest, HealFillsExactlyTheShapesOpaquePixels) {
  auto* d = Ground();
  ASSERT_EQ(CountOpaque(*d), 0);
  auto disc = Disc();
  // 2x2 units over the middle: pixels 10..29, a disc of radius 10 pixels.
  EXPECT_TRUE(d->Stamp({0, 0}, {2, 2}, 0, disc.get(), Color::White(), kAll, StampMode::Heal));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const float r = std::hypot(x + 0.5f - 20, y + 0.5f - 20);
      if (r < 9) {
        EXPECT_EQ(d->AlphaAt(x, y), 255) << x << "," << y;
      } else if (r > 11) {
        EXPECT_EQ(d->AlphaAt(x, y), 0) << x << "," << y;
      }
    }
  EXPECT_NEAR(CountOpaque(*d), 3.14159 * 100, 30);
  EXPECT_EQ(d->AlphaAtWorld({0, 0}), 255);
  EXPECT_EQ(d->AlphaAtWorld({0.95f, 0.95f}), 0);  // inside the stamp's square, outside its disc
}

TEST_F(DestructibleTest, ShapeTurnsWithTheStampAngleAndTheSpritesTransform) {
  // Only the shape's left half is opaque.
  auto half = Shape([](int x, int) { return x < 8; });
  struct Case {
    float stampAngle, objectAngle;
    Vec2 healed, untouched;  // world offsets from the stamp's centre
  };
  const Case cases[] = {
      {0, 0, {-0.5f, 0}, {0.5f, 0}},
      {90, 0, {0, -0.5f}, {0, 0.5f}},
      {180, 0, {0.5f, 0}, {-0.5f, 0}},
      {45, 0, {-0.4f, -0.4f}, {0.4f, 0.4f}},
      {0, 90, {-0.5f, 0}, {0.5f, 0}},  // a turned sprite is stamped in world space
  };
  for (const Case& c : cases) {
    auto* d = Ground({3, 1});
    d->transform().setRotation(c.objectAngle);
    const Vec2 centre{3.2f, 0.9f};
    d->Stamp(centre, {2, 2}, c.stampAngle, half.get(), Color::White(), kAll, StampMode::Heal);
    EXPECT_EQ(d->AlphaAtWorld(centre + c.healed), 255) << c.stampAngle << "/" << c.objectAngle;
    EXPECT_EQ(d->AlphaAtWorld(centre + c.untouched), 0) << c.stampAngle << "/" << c.objectAngle;
    eng::Destroy(d->gameObject());
    e().Frame();
  }
}

TEST_F(DestructibleTest, StampAllReachesOnlyActiveSpritesOnMaskedLayers) {
  auto* near = Ground({0, 0}, 0);
  auto* far = Ground({0, 0}, 3);
  auto* hidden = Ground({0, 0}, 3);
  hidden->gameObject()->SetActive(false);
  auto disc = Disc();
  EXPECT_EQ(eng::DestructibleSprite::StampAll({0, 0}, {1, 1}, 0, disc.get(), Color::White(), 1u << 3, StampMode::Heal), 1);
  EXPECT_EQ(near->AlphaAtWorld({0, 0}), 0);
  EXPECT_EQ(far->AlphaAtWorld({0, 0}), 255);
  EXPECT_EQ(hidden->AlphaAtWorld({0, 0}), 0);

  EXPECT_EQ(eng::DestructibleSprite::StampAll({1, 1}, {1, 1}, 0, disc.get(), Color::White(), kAll, StampMode::Heal), 2);
  EXPECT_EQ(near->AlphaAtWorld({1, 1}), 255);
  // Far away, or without a shape, nothing is reached.
  EXPECT_EQ(eng::DestructibleSprite::StampAll({50, 0}, {1, 1}, 0, disc.get(), Color::White(), kAll, StampMode::Heal), 0);
  EXPECT_EQ(eng::DestructibleSprite::StampAll({0, 0}, {1, 1}, 0, nullptr, Color::White(), kAll, StampMode::Heal), 0);
  // A destroyed sprite leaves the list.
  eng::Destroy(far->gameObject());
  e().Frame();
  EXPECT_EQ(eng::DestructibleSprite::StampAll({0, 0}, {1, 1}, 0, disc.get(), Color::White(), kAll, StampMode::Heal), 1);
}

TEST_F(DestructibleTest, AStampOverTheEdgeChangesOnlyThePixelsItCovers) {
  auto* d = Ground();
  const auto original = d->sprite->texture;
  auto disc = Disc();
  // Centred on the right edge: half the disc hangs outside the sprite.
  d->Stamp({2, 0}, {2, 2}, 0, disc.get(), Color::White(), kAll, StampMode::Heal);
  EXPECT_EQ(d->AlphaAt(39, 20), 255);
  EXPECT_EQ(d->AlphaAt(0, 20), 0);  // no wrap to the other side
  EXPECT_EQ(d->AlphaAt(39, 31), 0);
  EXPECT_NEAR(CountOpaque(*d), 3.14159 * 100 / 2, 20);
  // The shared picture is never written: other sprites of it stay whole.
  EXPECT_EQ(original->AlphaAt(39, 20), 255);
  d->Stamp({0, 0}, {10, 10}, 0, disc.get(), Color::White(), kAll, StampMode::Cut);
  EXPECT_EQ(original->AlphaAt(20, 20), 255);
  EXPECT_EQ(CountOpaque(*d), 0);
}

TEST_F(DestructibleTest, HealRestoresThePicturesColourTintedAndNeverBeyondIt) {
  // Ground in the lower half, sky above; no mask: it starts whole.
  auto* d = Ground({0, 0}, 0, false);
  auto tex = eng::Texture::Solid(40, 40, 0x00000000, "hill");
  SDL_Surface* s = tex->surface();
  for (int y = 20; y < 40; ++y)  // surface rows from the top: the lower half
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
    }
  d->sprite = eng::MakeSprite(tex, {0.5f, 0.5f}, 10);
  auto disc = Disc();
  const Vec2 pit{0, -1};  // pixel (20, 10)
  d->Stamp(pit, {1.5f, 1.5f}, 0, disc.get(), Color::White(), kAll, StampMode::Cut);
  ASSERT_EQ(d->AlphaAtWorld(pit), 0);

  struct Case {
    Color colour;
    std::uint8_t alpha, r, g;
  };
  const Case cases[] = {
      {Color::White(), 255, 200, 100},
      {{1, 0, 1, 1}, 255, 200, 0},
      {{1, 1, 1, 0.5f}, 128, 200, 100},  // half strength: half the opacity back
  };
  for (const Case& c : cases) {
    d->Stamp(pit, {1.5f, 1.5f}, 0, disc.get(), Color::White(), kAll, StampMode::Cut);
    d->Stamp(pit, {1.5f, 1.5f}, 0, disc.get(), c.colour, kAll, StampMode::Heal);
    const Color got = d->ColorAt(20, 10);
    EXPECT_NEAR(got.a * 255, c.alpha, 1);
    EXPECT_NEAR(got.r * 255, c.r, 1);
    EXPECT_NEAR(got.g * 255, c.g, 1);
  }
  // Healing the sky grows nothing: the picture has no ground there.
  d->Stamp({0, 1}, {1.5f, 1.5f}, 0, disc.get(), Color::White(), kAll, StampMode::Heal);
  EXPECT_EQ(d->AlphaAtWorld({0, 1}), 0);
  // A new sprite starts over from its own picture.
  d->sprite = eng::MakeSprite(eng::Texture::Solid(8, 8, 0xffffffff, "small"), {0.5f, 0.5f}, 10);
  EXPECT_EQ(d->width(), 8);
  EXPECT_EQ(CountOpaque(*d), 64);
}

class DestructibleDrawTest : public DestructibleTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 200;
    cfg.height = 200;
  }
  std::uint32_t Pixel(int x, int y) { return test::ScreenPixel(e(), x, y); }
};

TEST_F(DestructibleDrawTest, StampedPixelsShowInTheNextFrame) {
  ASSERT_NE(e().renderer(), nullptr);
  e().CreateObject("Camera")->AddComponent<eng::Camera>()->orthographicSize = 2;  // the sprite fills the screen
  auto* d = Ground();
  e().Frame();
  const std::uint32_t sky = Pixel(100, 100);
  ASSERT_NE(sky, 0xffffffffu);
  auto disc = Disc();
  d->Stamp({0, 0}, {1, 1}, 0, disc.get(), Color::White(), kAll, StampMode::Heal);
  e().Frame();
  EXPECT_EQ(Pixel(100, 100), 0xffffffffu);
  EXPECT_EQ(Pixel(10, 10), sky);
}

}  // namespace
