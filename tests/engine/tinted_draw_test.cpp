// Tinted and faded drawing on offscreen frames: text, pictures and translucent fills
// go straight into the frame the way turned pictures are drawn, and must look like
// SDL's own colour- and alpha-modulated copies, at every colour and alpha a label, a
// pressed button or a fade gives them (text from one cached picture for all of them).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;

class TintedDrawTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 320;
    cfg.height = 120;
  }
  void SetUp() override {
    test::EngineTest::SetUp();
    if (eng::FindFontFile().empty()) GTEST_SKIP() << "no font on this machine";
  }
  // The whole frame after `draw`, done one way or the other, over a background that is
  // neither black nor white so both blend terms show.
  template <class Draw>
  std::vector<std::uint32_t> Frame(bool inFrame, Draw draw) {
    eng::Renderer& r = *e().renderer();
    r.tintedInFrame = inFrame;
    r.BeginFrame(Color::Hex(0x4080c0));
    draw(r);
    std::vector<std::uint32_t> px(std::size_t(r.width() * r.height()));
    SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_RGBA8888, px.data(), r.width() * 4);
    r.EndFrame();
    return px;
  }
};

int Channel(std::uint32_t p, int i) { return int(p >> (8 * i) & 255); }

// A picture with every alpha and a spread of colours, as art has.
std::shared_ptr<eng::Texture> Art() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 90, 60, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
          std::uint32_t(x * 2) | std::uint32_t(y * 4) << 8 | std::uint32_t((x * y) & 255) << 16 |
          std::uint32_t((x * 3 + y * 2) % 256) << 24;
  return std::make_shared<eng::Texture>(s, "art");
}

TEST_F(TintedDrawTest, EveryColourAndAlphaLooksLikeSdlsModulatedCopy) {
  const std::uint32_t bg = 0x4080c0ffu;  // RGBA8888
  const auto art = Art();
  const auto white = eng::Texture::Solid(4, 4, 0xffffffffu, "white");
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  auto quad = [&](eng::Renderer& r, eng::Texture* t, float x, float y, float w, float h, Color c) {
    const eng::Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    r.DrawQuad(t, p, uv, c);
  };
  struct Case {
    const char* what;
    std::function<void(eng::Renderer&, Color)> draw;
  };
  const Case cases[] = {
      // One text in turn at several colours: the cache holds one picture for all of them.
      {"text", [](eng::Renderer& r, Color c) {
         r.DrawText("KelvoRigs 놀이", {10.3f, 10.6f, 300, 100}, 40, c, eng::TextAlign::MiddleCenter, false, 10);
       }},
      {"picture as it is", [&](eng::Renderer& r, Color c) { quad(r, art.get(), 20, 30, 90, 60, c); }},
      {"picture scaled", [&](eng::Renderer& r, Color c) { quad(r, art.get(), 130.4f, 5, 171, 97.6f, c); }},
      {"shade over part of the frame", [&](eng::Renderer& r, Color c) { quad(r, white.get(), 40.6f, 20.2f, 200, 70, c); }},
  };
  const Color colours[] = {Color::Hex(0x3a2a1a), Color::Hex(0xff7a1a), Color{1, 1, 1, 0.5f},
                           Color::Hex(0x3a2a1a, 0.9f), Color{0, 1, 0, 0.1f}};
  for (const Case& k : cases)
    for (const Color& c : colours) {
      SCOPED_TRACE(testing::Message() << k.what << ", colour " << c.r << " " << c.g << " " << c.b << " " << c.a);
      const auto ours = Frame(true, [&](eng::Renderer& r) { k.draw(r, c); });
      const auto sdl = Frame(false, [&](eng::Renderer& r) { k.draw(r, c); });
      int covered = 0, worst = 0;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        covered += sdl[i] != bg;
        for (int ch = 1; ch < 4; ++ch) worst = std::max(worst, std::abs(Channel(ours[i], ch) - Channel(sdl[i], ch)));
      }
      EXPECT_GT(covered, 500) << "next to nothing was drawn";
      EXPECT_LE(worst, 3) << "a channel differs by more than rounding (SDL truncates where we round)";
    }
}

TEST_F(TintedDrawTest, BestFitShrinksEachTextToItsOwnRectangle) {
  eng::Renderer& r = *e().renderer();
  r.BeginFrame(Color::White());
  const eng::Rect narrow{0, 0, 200, 60};
  const int shortSize = r.DrawText("OK", narrow, 40, Color::Black(), eng::TextAlign::MiddleCenter, true, 8);
  const int longSize =
      r.DrawText("A much longer line of words", narrow, 40, Color::Black(), eng::TextAlign::MiddleCenter, true, 8);
  // Asked again, the kept measures give the same answers.
  EXPECT_EQ(r.DrawText("OK", narrow, 40, Color::Black(), eng::TextAlign::MiddleCenter, true, 8), shortSize);
  EXPECT_EQ(r.DrawText("A much longer line of words", narrow, 40, Color::Black(), eng::TextAlign::MiddleCenter, true, 8),
            longSize);
  EXPECT_EQ(shortSize, 40);
  EXPECT_LT(longSize, 40);
  EXPECT_GE(longSize, 8);
  r.EndFrame();
}

}  // namespace
