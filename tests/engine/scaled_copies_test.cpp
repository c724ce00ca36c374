// Pictures drawn at another size in offscreen frames: a size drawn again is kept in
// tiles, a size seen once is scaled for that draw alone. Both ways must give the same
// pixels, and what is kept must stay within its bytes, never fill with sizes that
// animate, and go once its picture is gone or no longer drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SoftScale.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;
using eng::Renderer;
using eng::Vec2;

// Gradients, a hard-edged checker and every alpha: a tile seam or a flip gone wrong shows.
std::shared_ptr<eng::Texture> Art(int w, int h, std::uint32_t salt = 0) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
          std::uint32_t(x * 255 / w) | std::uint32_t(((x / 5 + y / 5) % 2) * 200 + salt % 50) << 8 |
          std::uint32_t(y * 255 / h) << 16 | std::uint32_t(64 + (x * 3 + y * 7) % 192) << 24;
  return std::make_shared<eng::Texture>(s, "art");
}

class ScaledCopiesTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 320;
    cfg.height = 200;
  }
  Renderer& r() { return *e().renderer(); }
  // The picture over (x, y) .. (x + w, y + h) in y-up screen pixels, mirrored as asked.
  void Draw(eng::Texture* t, float x, float y, float w, float h, bool flipH = false, bool flipV = false,
            Color tint = Color::White()) {
    const Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float u0 = flipH ? 1.f : 0.f, u1 = 1.f - u0, v0 = flipV ? 0.f : 1.f, v1 = 1.f - v0;
    const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    r().DrawQuad(t, p, uv, tint);
  }
  template <class F>
  std::vector<std::uint32_t> Frame(F draw) {
    r().BeginFrame(Color::Hex(0x4080c0));
    draw();
    std::vector<std::uint32_t> px(std::size_t(r().width() * r().height()));
    SDL_RenderReadPixels(r().sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), r().width() * 4);
    r().EndFrame();
    return px;
  }
  void EmptyFrames(int n) {
    for (int i = 0; i < n; ++i) Frame([] {});
  }
};

TEST_F(ScaledCopiesTest, KeptTilesGiveTheSamePixelsAsTheFirstDraw) {
  const auto art = Art(300, 170);
  struct Case {
    const char* what;
    float x, y, w, h;
    bool flipH, flipV;
    Color tint;
  };
  const Case cases[] = {
      {"smaller", 20.4f, 10.6f, 97, 61, false, false, Color::White()},
      {"larger than the frame, cut on every side", -137.3f, -90.2f, 613, 391, false, false, Color::White()},
      {"mirrored", 150, 20, 131, 140, true, false, Color::White()},
      {"upside down and cut", 200, -30, 300, 170, false, true, Color::White()},
      {"both ways, faded and tinted", -40, 30, 520, 160, true, true, Color{1, 0.6f, 0.3f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto draw = [&] { Draw(art.get(), c.x, c.y, c.w, c.h, c.flipH, c.flipV, c.tint); };
    const auto once = Frame(draw);   // scaled for this draw alone
    const auto kept = Frame(draw);   // drawn again: scaled into tiles and kept
    const auto again = Frame(draw);  // from the kept tiles
    EXPECT_GT(r().scaledCacheBytes(), 0u);
    EXPECT_EQ(once, kept);
    EXPECT_EQ(once, again);
    // The same as the whole picture scaled and mirrored beforehand, drawn unscaled
    // at the same whole pixels.
    const int H = r().height();
    const int ix = int(std::lround(c.x)), iy = int(std::lround(float(H) - (c.y + c.h)));
    const int w = int(std::lround(c.x + c.w)) - ix, h = int(std::lround(float(H) - c.y)) - iy;
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<std::uint32_t*>(whole->pixels);
    const int pitch = whole->pitch / 4;
    SDL_Surface* from = art->surface();
    eng::soft::Scale({static_cast<const std::uint32_t*>(from->pixels), from->w, from->h, from->pitch / 4},
                     {px, w, h, pitch}, 1);
    if (c.flipH)
      for (int y = 0; y < h; ++y) std::reverse(px + y * pitch, px + y * pitch + w);
    if (c.flipV)
      for (int y = 0; y < h / 2; ++y) std::swap_ranges(px + y * pitch, px + y * pitch + w, px + (h - 1 - y) * pitch);
    const auto scaled = std::make_shared<eng::Texture>(whole, "scaled");
    const auto reference =
        Frame([&] { Draw(scaled.get(), float(ix), float(H - iy - h), float(w), float(h), false, false, c.tint); });
    EXPECT_EQ(once, reference);
  }
}

TEST_F(ScaledCopiesTest, SizesThatAnimateAreNeverKept) {
  const auto art = Art(120, 90);
  for (int i = 0; i < 200; ++i) Frame([&] { Draw(art.get(), 10, 10, 60.0f + float(i), 45.0f + float(i) * 0.5f); });
  EXPECT_EQ(r().scaledCacheBytes(), 0u);
}

TEST_F(ScaledCopiesTest, APictureLargerThanTheFrameKeepsOneSizeAsItMovesByFractionsOfAPixel) {
  const auto art = Art(200, 120);
  for (int i = 0; i < 40; ++i) {
    const float x = -150.0f + 0.23f * float(i), y = -100.0f + 0.37f * float(i);
    Frame([&] { Draw(art.get(), x, y, 700.5f, 450.5f); });
  }
  // The tiles of one size that reach the frame, no more.
  EXPECT_LE(r().scaledCacheTiles(), 6u);
}

TEST_F(ScaledCopiesTest, StaysWithinItsBytesAndLetsGoOfWhatIsGoneOrNoLongerDrawn) {
  // Forty pictures filling the frame each, at a size of their own: far beyond the bound.
  std::vector<std::shared_ptr<eng::Texture>> arts;
  for (std::uint32_t i = 0; i < 40; ++i) arts.push_back(Art(100, 80, i));
  for (int round = 0; round < 3; ++round)
    Frame([&] {
      for (auto& a : arts) Draw(a.get(), -200, -150, 720, 500);
      EXPECT_LE(r().scaledCacheBytes(), Renderer::kScaledCacheBytes);
    });
  EXPECT_GT(r().scaledCacheBytes(), Renderer::kScaledCacheBytes / 2);

  // Pictures that are gone take their copies with them.
  for (int round = 0; round < 2; ++round) Frame([&] { Draw(arts[0].get(), -200, -150, 720, 500); });
  arts.resize(1);
  EmptyFrames(20);
  EXPECT_LE(r().scaledCacheBytes(), std::size_t(720 * 500 * 4));
  EXPECT_GT(r().scaledCacheBytes(), 0u);
  // And one that is still there but no longer drawn lets go of its copies in time.
  EmptyFrames(int(Renderer::kKeepFrames) + 20);
  EXPECT_EQ(r().scaledCacheBytes(), 0u);
}

}  // namespace
