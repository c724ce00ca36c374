// Text on offscreen frames: drawn straight into the frame as a tinted picture, it must
// look like SDL's own colour- and alpha-modulated copy of the same glyphs, at every
// colour and alpha a label or a fade gives it, from one cached picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;

class TextRenderTest : public test::EngineTest {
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
  // The whole frame after one label, drawn one way or the other, over a background
  // that is neither black nor white so both blend terms show.
  std::vector<std::uint32_t> Frame(const std::string& s, Color c, bool inFrame) {
    eng::Renderer& r = *e().renderer();
    r.drawTextInFrame = inFrame;
    r.BeginFrame(Color::Hex(0x4080c0));
    r.DrawText(s, {10.3f, 10.6f, 300, 100}, 40, c, eng::TextAlign::MiddleCenter, false, 10);
    std::vector<std::uint32_t> px(std::size_t(r.width() * r.height()));
    SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_RGBA8888, px.data(), r.width() * 4);
    r.EndFrame();
    return px;
  }
};

int Channel(std::uint32_t p, int i) { return int(p >> (8 * i) & 255); }

TEST_F(TextRenderTest, EveryColourAndAlphaLooksLikeSdlsModulatedCopy) {
  const std::uint32_t bg = 0x4080c0ffu;  // RGBA8888
  // One text in turn at several colours: the cache holds one picture for all of them.
  const Color colours[] = {Color::Hex(0x3a2a1a), Color::Hex(0xff7a1a), Color{1, 1, 1, 0.5f},
                           Color::Hex(0x3a2a1a, 0.9f), Color{0, 1, 0, 0.1f}};
  for (const Color& c : colours) {
    SCOPED_TRACE(testing::Message() << "colour " << c.r << " " << c.g << " " << c.b << " " << c.a);
    const auto ours = Frame("KelvoRigs 놀이", c, true);
    const auto sdl = Frame("KelvoRigs 놀이", c, false);
    int covered = 0, worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      covered += sdl[i] != bg;
      for (int ch = 1; ch < 4; ++ch) worst = std::max(worst, std::abs(Channel(ours[i], ch) - Channel(sdl[i], ch)));
    }
    EXPECT_GT(covered, 500) << "the label drew next to nothing";
    EXPECT_LE(worst, 2) << "a channel differs by more than rounding";
  }
}

TEST_F(TextRenderTest, BestFitShrinksEachTextToItsOwnRectangle) {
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
