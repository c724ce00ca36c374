// Bilinear scaling of pictures on the CPU: the offscreen frames' copies of pictures
// drawn at another size. It must look like SDL's own linear stretch, keep flat colours
// exact, and give the same pixels however many threads share the rows.
#include "engine/render/SoftScale.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using u32 = std::uint32_t;

struct Picture {
  int w, h, pitch;
  std::vector<u32> px;
  Picture(int w_, int h_, int slack = 0) : w(w_), h(h_), pitch(w_ + slack), px(std::size_t(pitch) * h_, 0) {}
  eng::soft::ConstPixels In() const { return {px.data(), w, h, pitch}; }
  eng::soft::Pixels Out() { return {px.data(), w, h, pitch}; }
  u32& at(int x, int y) { return px[std::size_t(y) * pitch + x]; }
};

int Channel(u32 c, int i) { return int(c >> (8 * i) & 255); }

// Art-like content: gradients, a disc with a hard edge, an alpha ramp, and a checker of
// 7-pixel cells in green, where a sample point half a pixel off shows at once.
Picture Art(int w, int h) {
  Picture p(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w * 0.4, y - h * 0.6) / (0.3 * std::min(w, h));
      const u32 r = u32(255.0 * x / (w - 1)), g = ((x / 7 + y / 7) % 2) * 200 + 30;
      const u32 b = d < 1 ? 230 : 20, a = u32(128 + 127.0 * x * y / ((w - 1.0) * (h - 1.0)));
      p.at(x, y) = r | g << 8 | b << 16 | a << 24;
    }
  return p;
}

Picture Scaled(const Picture& src, int w, int h, int threads) {
  Picture out(w, h, 5);
  eng::soft::Scale(src.In(), out.Out(), threads);
  return out;
}

TEST(SoftScale, LooksLikeSdlsLinearStretchDownAndUp) {
  const Picture src = Art(360, 230);
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{324, 207}, Case{140, 90}, Case{97, 301}, Case{719, 460}, Case{360, 230}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const Picture ours = Scaled(src, c.w, c.h, 1);
    SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<u32*>(src.px.data()), src.w, src.h, 32,
                                                         src.pitch * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* ref = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(SDL_SoftStretchLinear(in, nullptr, ref, nullptr), 0) << SDL_GetError();
    int worst = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const u32 theirs = static_cast<const u32*>(ref->pixels)[y * (ref->pitch / 4) + x];
        for (int ch = 0; ch < 4; ++ch)
          worst = std::max(worst, std::abs(Channel(ours.px[std::size_t(y) * ours.pitch + x], ch) - Channel(theirs, ch)));
      }
    EXPECT_LE(worst, 6);
    SDL_FreeSurface(ref);
    SDL_FreeSurface(in);
  }
}

TEST(SoftScale, FlatColourStaysExactInEveryChannel) {
  Picture src(37, 23);
  std::fill(src.px.begin(), src.px.end(), 0x80'5D'C8'11u);
  for (const int w : {1, 5, 36, 37, 91}) {
    const Picture out = Scaled(src, w, 40, 0);
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x) ASSERT_EQ(out.px[std::size_t(y) * out.pitch + x], 0x80'5D'C8'11u) << x << "," << y;
  }
}

TEST(SoftScale, SamePixelsWhateverTheNumberOfThreads) {
  const Picture src = Art(500, 333);
  const Picture one = Scaled(src, 1111, 777, 1);
  for (const int threads : {0, 2, 3, 8, 1000}) {
    const Picture many = Scaled(src, 1111, 777, threads);
    EXPECT_EQ(many.px, one.px) << threads << " threads";
  }
}

TEST(SoftScale, SlackAfterEachRowIsLeftAlone) {
  const Picture src = Art(64, 48);
  Picture out(100, 70, 7);
  std::fill(out.px.begin(), out.px.end(), 0xDEADBEEFu);
  eng::soft::Scale(src.In(), out.Out(), 4);
  for (int y = 0; y < out.h; ++y)
    for (int x = out.w; x < out.pitch; ++x) ASSERT_EQ(out.at(x, y), 0xDEADBEEFu);
}

}  // namespace
