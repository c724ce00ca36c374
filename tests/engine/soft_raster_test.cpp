#include "engine/render/SoftRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using eng::Vec2;
using eng::soft::ClipRect;
using eng::soft::ConstPixels;
using eng::soft::DrawQuad;
using eng::soft::DrawTriangle;
using eng::soft::Kernels;
using eng::soft::Pixels;
using eng::soft::Tint;
using u32 = std::uint32_t;

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr u32 kSentinel = 0xDEADBEEF;
constexpr u32 kBlack = 0xFF000000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

u32 Rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
int Channel(u32 c, int i) { return int(c >> (8 * i) & 255); }

// A frame inside a wider buffer: the margin (and the pitch's slack) must never be written.
struct Canvas {
  static constexpr int kMargin = 4;
  int w, h, pitch;
  std::vector<u32> buf;
  Canvas(int w_, int h_, u32 fill)
      : w(w_), h(h_), pitch(w_ + 2 * kMargin + 3), buf(std::size_t(pitch) * (h_ + 2 * kMargin), kSentinel) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = fill;
  }
  u32& at(int x, int y) { return buf[std::size_t(y + kMargin) * pitch + x + kMargin]; }
  u32 at(int x, int y) const { return buf[std::size_t(y + kMargin) * pitch + x + kMargin]; }
  Pixels view() { return {&at(0, 0), w, h, pitch}; }
  bool MarginUntouched() {
    for (int y = -kMargin; y < h + kMargin; ++y)
      for (int x = -kMargin; x < pitch - kMargin; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && at(x, y) != kSentinel) return false;
    return true;
  }
  int CountNot(u32 v) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += at(x, y) != v;
    return n;
  }
};

struct Picture {
  int w, h;
  std::vector<u32> px;
  Picture(int w_, int h_, unsigned seed, bool opaque) : w(w_), h(h_), px(std::size_t(w_) * h_) {
    std::mt19937 rng(seed);
    for (u32& c : px) c = opaque ? (rng() | 0xFF000000u) : u32(rng());
  }
  ConstPixels view() const { return {px.data(), w, h, w}; }
  u32 at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

const Vec2 kFullUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// An integer-aligned picture lands texel for texel; each case says where texel (tx, ty)
// of a w x h picture goes for the corners it gives.
TEST(SoftRaster, AlignedQuadsPlaceEveryTexel) {
  const Picture pic(7, 5, 1, true);
  const float ox = 3, oy = 2, W = 7, H = 5;
  struct Case {
    const char* name;
    std::array<Vec2, 4> corners;  // where uv (0,0), (1,0), (1,1), (0,1) go
    int (*x)(int tx, int ty);
    int (*y)(int tx, int ty);
  };
  const Case cases[] = {
      {"as is",
       {{{ox, oy}, {ox + W, oy}, {ox + W, oy + H}, {ox, oy + H}}},
       [](int tx, int) { return 3 + tx; },
       [](int, int ty) { return 2 + ty; }},
      {"mirrored",
       {{{ox + W, oy}, {ox, oy}, {ox, oy + H}, {ox + W, oy + H}}},
       [](int tx, int) { return 3 + 6 - tx; },
       [](int, int ty) { return 2 + ty; }},
      {"upside down",
       {{{ox + W, oy + H}, {ox, oy + H}, {ox, oy}, {ox + W, oy}}},
       [](int tx, int) { return 3 + 6 - tx; },
       [](int, int ty) { return 2 + 4 - ty; }},
      {"quarter turn clockwise",
       {{{ox + H, oy}, {ox + H, oy + W}, {ox, oy + W}, {ox, oy}}},
       [](int, int ty) { return 3 + 4 - ty; },
       [](int tx, int) { return 2 + tx; }},
      {"quarter turn anticlockwise",
       {{{ox, oy + W}, {ox, oy}, {ox + H, oy}, {ox + H, oy + W}}},
       [](int, int ty) { return 3 + ty; },
       [](int tx, int) { return 2 + 6 - tx; }},
  };
  for (const Case& c : cases) {
    for (bool opaque : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (opaque ? ", copied" : ", blended"));
      Canvas canvas(16, 12, kBlack);
      const ConstPixels src = pic.view();
      DrawQuad(canvas.view(), &src, c.corners.data(), kFullUv, Tint{}, opaque);
      Canvas expected(16, 12, kBlack);
      for (int ty = 0; ty < pic.h; ++ty)
        for (int tx = 0; tx < pic.w; ++tx) expected.at(c.x(tx, ty), c.y(tx, ty)) = pic.at(tx, ty);
      EXPECT_EQ(canvas.buf, expected.buf);
    }
  }
}

// Any rotation, scale and sub-pixel offset: every pixel whose centre is clearly inside
// shows the texel under its centre, every pixel clearly outside is left alone, and the
// opposite winding draws the very same picture.
TEST(SoftRaster, RotatedQuadsSampleTheTexelUnderEachPixelCentre) {
  const Picture pic(23, 17, 2, true);
  struct Case {
    float degrees, scale, dx, dy;
  };
  const Case cases[] = {{0, 1, 0.25f, 0.5f},  {10, 1, 0.1f, 0.7f},      {37, 1.5f, 0.5f, 0.5f}, {90, 0.75f, 0.3f, 0.9f},
                        {180, 1, 0.5f, 0.5f}, {245, 1.25f, 0.6f, 0.2f}, {-15, 2, 0.05f, 0.45f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, scale " << c.scale);
    const double a = c.degrees * kPiD / 180, cs = std::cos(a) * c.scale, sn = std::sin(a) * c.scale;
    const double cx = 30 + c.dx, cy = 25 + c.dy;
    // Picture texel space (tx, ty) to frame pixels, about the picture's centre.
    auto toFrame = [&](double tx, double ty) {
      tx -= pic.w / 2.0;
      ty -= pic.h / 2.0;
      return Vec2(float(cx + cs * tx - sn * ty), float(cy + sn * tx + cs * ty));
    };
    const Vec2 p[4] = {toFrame(0, 0), toFrame(pic.w, 0), toFrame(pic.w, pic.h), toFrame(0, pic.h)};
    const Vec2 reversed[4] = {p[0], p[3], p[2], p[1]};
    const Vec2 reversedUv[4] = {kFullUv[0], kFullUv[3], kFullUv[2], kFullUv[1]};
    const ConstPixels src = pic.view();
    Canvas canvas(60, 50, kBlack), other(60, 50, kBlack), blended(60, 50, kBlack);
    DrawQuad(canvas.view(), &src, p, kFullUv, Tint{}, true);
    DrawQuad(other.view(), &src, reversed, reversedUv, Tint{}, true);
    DrawQuad(blended.view(), &src, p, kFullUv, Tint{}, false);
    EXPECT_EQ(canvas.buf, other.buf);
    EXPECT_EQ(canvas.buf, blended.buf);

    int checked = 0;
    for (int y = 0; y < canvas.h; ++y) {
      for (int x = 0; x < canvas.w; ++x) {
        const double fx = x + 0.5 - cx, fy = y + 0.5 - cy;
        const double det = c.scale * c.scale;
        const double tx = (cs * fx + sn * fy) / det + pic.w / 2.0, ty = (-sn * fx + cs * fy) / det + pic.h / 2.0;
        const double eps = 0.02;
        const bool outside = tx < -eps || ty < -eps || tx > pic.w + eps || ty > pic.h + eps;
        const bool inside = tx > eps && ty > eps && tx < pic.w - eps && ty < pic.h - eps;
        const bool nearTexelEdge = tx - std::floor(tx) < eps || std::ceil(tx) - tx < eps || ty - std::floor(ty) < eps ||
                                   std::ceil(ty) - ty < eps;
        if (outside) {
          EXPECT_EQ(canvas.at(x, y), kBlack) << x << "," << y;
        } else if (inside && !nearTexelEdge) {
          ++checked;
          EXPECT_EQ(canvas.at(x, y), pic.at(int(tx), int(ty))) << x << "," << y;
        }
      }
    }
    EXPECT_GT(checked, pic.w * pic.h * c.scale * c.scale / 2);
    EXPECT_TRUE(canvas.MarginUntouched());
  }
}

// Coverage against a per-pixel reference on the same 1/256 pixel grid: a centre is in
// when it is strictly inside, or on a left edge or a top edge. Corners are often put on
// a coarse grid so that edges run exactly through pixel centres.
TEST(SoftRaster, CoverageFollowsTheTopLeftRule) {
  const int w = 24, h = 20;
  using Corners = std::array<std::int64_t, 6>;  // x0, y0, x1, y1, x2, y2 in 1/256 pixel
  auto check = [&](const Corners& v) {
    const std::int64_t vx[3] = {v[0], v[2], v[4]}, vy[3] = {v[1], v[3], v[5]};
    Vec2 p[3];
    for (int i = 0; i < 3; ++i) p[i] = Vec2(float(vx[i]) / 256, float(vy[i]) / 256);
    SCOPED_TRACE(testing::Message() << "triangle " << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y << " "
                                    << p[2].x << "," << p[2].y);
    const std::int64_t cross = (vx[1] - vx[0]) * (vy[2] - vy[0]) - (vx[2] - vx[0]) * (vy[1] - vy[0]);
    int order[3] = {0, 1, 2};
    if (cross < 0) std::swap(order[1], order[2]);
    Canvas canvas(w, h, 0);
    DrawTriangle(canvas.view(), nullptr, p, nullptr, Tint{1, 1, 1, 255});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::int64_t px = x * 256 + 128, py = y * 256 + 128;
        bool in = cross != 0;
        for (int e = 0; e < 3 && in; ++e) {
          const int a = order[e], b = order[(e + 1) % 3];
          const std::int64_t dx = vx[b] - vx[a], dy = vy[b] - vy[a];
          const std::int64_t side = dx * (py - vy[a]) - dy * (px - vx[a]);
          const bool leftOrTop = dy < 0 || (dy == 0 && dx > 0);
          in = side > 0 || (side == 0 && leftOrTop);
        }
        EXPECT_EQ(canvas.at(x, y) != 0, in) << x << "," << y;
      }
    EXPECT_TRUE(canvas.MarginUntouched());
  };
  // An edge whose row-by-row walk comes out exactly on a whole column.
  check({6389, 1854, 3419, 3376, 1441, 4387});
  std::mt19937 rng(6);
  for (int round = 0; round < 300; ++round) {
    const bool coarse = round % 2 == 0;
    auto coord = [&](int size) {
      std::int64_t k = std::int64_t(rng() % unsigned((size + 8) * 256)) - 4 * 256;
      return coarse ? k / 128 * 128 : k;
    };
    Corners v;
    for (int i = 0; i < 3; ++i) {
      v[2 * i] = coord(w);
      v[2 * i + 1] = coord(h);
    }
    check(v);
  }
}

// uv beyond 0..1 repeats the border texels, seen at both ends of every span and on the
// rows above and below. The picture is its own allocation, so a read past it is caught.
TEST(SoftRaster, SamplingClampsToThePicture) {
  const Picture pic(4, 3, 7, true);
  const Vec2 p[4] = {{0, 0}, {12, 0}, {12, 9}, {0, 9}};
  const Vec2 uv[4] = {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}};
  for (bool opaque : {true, false}) {
    Canvas canvas(12, 9, kBlack);
    const ConstPixels src = pic.view();
    DrawQuad(canvas.view(), &src, p, uv, Tint{}, opaque);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x)
        EXPECT_EQ(canvas.at(x, y), pic.at(std::clamp(x - 4, 0, 3), std::clamp(y - 3, 0, 2))) << x << "," << y;
  }
}

// Quads that can go as one polygon must cover exactly what their triangles (0, 1, 2) and
// (0, 2, 3) cover; the rest (concave, crossed, degenerate) fall back to the triangles.
// A half-transparent colour shows any pixel covered twice.
TEST(SoftRaster, QuadCoversWhatItsTwoTrianglesCover) {
  std::mt19937 rng(8);
  auto grid = [&](double lo, double hi) {  // on the 1/256 pixel grid, so floats hold it exactly
    return float(std::floor((lo + (hi - lo) * (rng() / 4294967296.0)) * 256) / 256);
  };
  const Tint half{200, 100, 50, 128};
  const Picture pic(16, 16, 11, true);
  for (int round = 0; round < 200; ++round) {
    Vec2 p[4];
    if (round % 2 == 0) {  // a turned rectangle or parallelogram
      const Vec2 c(grid(4, 28), grid(4, 20)), a(grid(-14, 14), grid(-14, 14)), b(grid(-10, 10), grid(-10, 10));
      p[0] = c - a - b;
      p[1] = c + a - b;
      p[2] = c + a + b;
      p[3] = c - a + b;
    } else {
      for (Vec2& q : p) q = Vec2(grid(-4, 36), grid(-4, 28));
    }
    SCOPED_TRACE(testing::Message() << "quad " << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y << " "
                                    << p[2].x << "," << p[2].y << " " << p[3].x << "," << p[3].y);
    Canvas quad(32, 24, kBlack), halves(32, 24, kBlack);
    DrawQuad(quad.view(), nullptr, p, nullptr, half);
    const Vec2 first[3] = {p[0], p[1], p[2]}, second[3] = {p[0], p[2], p[3]};
    DrawTriangle(halves.view(), nullptr, first, nullptr, half);
    DrawTriangle(halves.view(), nullptr, second, nullptr, half);
    EXPECT_EQ(quad.buf, halves.buf);
    if (round % 2 == 1) {
      // Mapped onto a quad that is no parallelogram, the picture bends at the diagonal:
      // each triangle keeps its own mapping.
      const ConstPixels src = pic.view();
      const Vec2 uvFirst[3] = {kFullUv[0], kFullUv[1], kFullUv[2]}, uvSecond[3] = {kFullUv[0], kFullUv[2], kFullUv[3]};
      Canvas texQuad(32, 24, kBlack), texHalves(32, 24, kBlack);
      DrawQuad(texQuad.view(), &src, p, kFullUv, Tint{});
      DrawTriangle(texHalves.view(), &src, first, uvFirst, Tint{});
      DrawTriangle(texHalves.view(), &src, second, uvSecond, Tint{});
      EXPECT_EQ(texQuad.buf, texHalves.buf);
    }
  }
}

// The vector paths and the plain one must agree pixel for pixel, on every kind of span:
// long and short, clamped at the picture's border, clear, solid and mixed texels.
TEST(SoftRaster, EveryKernelDrawsTheSamePixels) {
  Picture pic(37, 23, 9, false);
  for (int x = 0; x < pic.w; ++x) {
    for (int y = 0; y < 6; ++y) pic.px[std::size_t(y) * pic.w + x] |= 0xFF000000u;
    for (int y = 6; y < 12; ++y) pic.px[std::size_t(y) * pic.w + x] &= 0x00FFFFFFu;
  }
  const ConstPixels src = pic.view();
  auto draw = [&](Kernels k) {
    eng::soft::UseKernels(k);
    Canvas canvas(96, 80, 0);
    std::mt19937 rng(10);
    for (u32& c : canvas.buf)
      if (c != kSentinel) c = u32(rng());
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
    for (int i = 0; i < 60; ++i) {
      const double a = uniform(0, 2 * kPiD), s = uniform(0.3, 3), cs = std::cos(a) * s, sn = std::sin(a) * s;
      const double cx = uniform(-10, 106), cy = uniform(-10, 90);
      auto at = [&](double x, double y) { return Vec2(float(cx + cs * x - sn * y), float(cy + sn * x + cs * y)); };
      const Vec2 p[4] = {at(-18, -11), at(18, -11), at(18, 11), at(-18, 11)};
      const float lo = i % 3 == 0 ? -0.2f : 0, hi = i % 3 == 0 ? 1.3f : 1;
      const Vec2 uv[4] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
      const Tint tints[] = {{}, {255, 255, 255, 140}, {90, 200, 255, 255}, {30, 60, 90, 200}};
      const Tint t = tints[i % 4];
      if (i % 7 == 6)
        DrawTriangle(canvas.view(), nullptr, p, nullptr, t);
      else
        DrawQuad(canvas.view(), &src, p, uv, t, i % 5 == 0);
    }
    EXPECT_TRUE(canvas.MarginUntouched());
    return canvas.buf;
  };
  const std::vector<u32> plain = draw(Kernels::Plain);
  EXPECT_EQ(draw(Kernels::Sse2), plain);
  EXPECT_EQ(draw(Kernels::Best), plain);
  eng::soft::UseKernels(Kernels::Best);
}

// A picture laid straight over the frame comes out as the same picture drawn as a quad
// over its rectangle, with every kernel, wherever the frame's edges cut it; its alpha
// mixes clear, solid and partly covered rows and the odd widths leave vector tails.
TEST(SoftRaster, APictureBlendedStraightMatchesItsQuad) {
  Picture pic(29, 13, 4, false);
  for (int x = 0; x < pic.w; ++x) {
    for (int y = 0; y < 4; ++y) pic.px[std::size_t(y) * pic.w + x] |= 0xFF000000u;
    for (int y = 4; y < 8; ++y) pic.px[std::size_t(y) * pic.w + x] &= 0x00FFFFFFu;
  }
  const struct {
    int x, y;
  } places[] = {{5, 3}, {-7, -2}, {30, 20}, {-40, 0}, {0, 37}};
  for (Kernels k : {Kernels::Plain, Kernels::Sse2, Kernels::Best}) {
    eng::soft::UseKernels(k);
    for (const auto& at : places) {
      Canvas quad(41, 27, 0), straight(41, 27, 0);
      std::mt19937 rng(3);
      for (std::size_t i = 0; i < quad.buf.size(); ++i)
        if (quad.buf[i] != kSentinel) quad.buf[i] = straight.buf[i] = u32(rng());
      const float x0 = float(at.x), y0 = float(at.y), x1 = x0 + float(pic.w), y1 = y0 + float(pic.h);
      const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      const ConstPixels src = pic.view();
      DrawQuad(quad.view(), &src, p, kFullUv, Tint{});
      eng::soft::BlendPicture(straight.view(), src, at.x, at.y);
      EXPECT_EQ(straight.buf, quad.buf) << "at " << at.x << "," << at.y << " kernels " << int(k);
      EXPECT_TRUE(straight.MarginUntouched());
    }
  }
  eng::soft::UseKernels(Kernels::Best);
}

// Half-transparent white over black shows one blend (0x80) on every covered pixel; a
// pixel drawn twice would come out lighter, a hole stays black. A rotated grid of quads
// shares edges between quads as well as each quad's diagonal; the fan adds triangles of
// both windings meeting at a vertex.
TEST(SoftRaster, SharedEdgesAreDrawnExactlyOnce) {
  const u32 once = Rgba(128, 128, 128, 255);
  std::vector<u32> whitePx(16, 0xFFFFFFFF);
  const ConstPixels whiteSrc{whitePx.data(), 4, 4, 4};
  const Tint half{255, 255, 255, 128};
  struct Case {
    float degrees, dx, dy;
  };
  const Case cases[] = {{0, 0, 0},  {0, 0.5f, 0.25f},   {10, 0.13f, 0.71f}, {33, 0.5f, 0.5f},
                        {45, 0, 0}, {90, 0.37f, 0.02f}, {137, 0.9f, 0.4f},  {-71, 0.25f, 0.75f}};
  for (const Case& c : cases) {
    for (bool textured : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.degrees << " degrees, offset " << c.dx << "," << c.dy
                                      << (textured ? ", textured" : ", solid"));
      const double a = c.degrees * kPiD / 180, cs = std::cos(a), sn = std::sin(a);
      const double cx = 24 + c.dx, cy = 24 + c.dy, cell = 9.3;
      auto grid = [&](double i, double j) {  // grid corner (i, j), i and j in 0..3
        const double gx = (i - 1.5) * cell, gy = (j - 1.5) * cell;
        return Vec2(float(cx + cs * gx - sn * gy), float(cy + sn * gx + cs * gy));
      };
      Canvas canvas(48, 48, kBlack);
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          const Vec2 q[4] = {grid(i, j), grid(i + 1, j), grid(i + 1, j + 1), grid(i, j + 1)};
          DrawQuad(canvas.view(), textured ? &whiteSrc : nullptr, q, kFullUv, half);
        }
      for (int y = 0; y < canvas.h; ++y) {
        for (int x = 0; x < canvas.w; ++x) {
          const double fx = x + 0.5 - cx, fy = y + 0.5 - cy;
          const double gx = (cs * fx + sn * fy) / cell + 1.5, gy = (-sn * fx + cs * fy) / cell + 1.5;
          const double eps = 0.002;
          const u32 got = canvas.at(x, y);
          if (gx > eps && gy > eps && gx < 3 - eps && gy < 3 - eps)
            EXPECT_EQ(got, once) << x << "," << y;
          else if (gx < -eps || gy < -eps || gx > 3 + eps || gy > 3 + eps)
            EXPECT_EQ(got, kBlack) << x << "," << y;
          else
            EXPECT_TRUE(got == once || got == kBlack) << x << "," << y;
        }
      }
      EXPECT_TRUE(canvas.MarginUntouched());
    }
  }

  // A heptagon as a fan about an off-centre point, every other triangle wound backwards.
  Canvas canvas(40, 40, kBlack);
  const Vec2 hub(19.3f, 21.1f);
  Vec2 rim[7];
  for (int i = 0; i < 7; ++i)
    rim[i] = Vec2(20 + 15 * std::cos(i * 2 * kPiD / 7 + 0.2), 20 + 15 * std::sin(i * 2 * kPiD / 7 + 0.2));
  for (int i = 0; i < 7; ++i) {
    const Vec2 t[3] = {hub, rim[i], rim[(i + 1) % 7]};
    const Vec2 back[3] = {hub, rim[(i + 1) % 7], rim[i]};
    DrawTriangle(canvas.view(), nullptr, i % 2 ? back : t, nullptr, half);
  }
  for (int y = 0; y < canvas.h; ++y)
    for (int x = 0; x < canvas.w; ++x) {
      const u32 got = canvas.at(x, y);
      EXPECT_TRUE(got == once || got == kBlack) << x << "," << y;
      // Well inside the rim: no hole.
      if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 12) {
        EXPECT_EQ(got, once) << x << "," << y;
      }
    }
}

// The blend of a tinted texel over the frame, in exact arithmetic.
u32 Reference(u32 texel, Tint t, u32 d) {
  const double mod[4] = {t.r / 255.0, t.g / 255.0, t.b / 255.0, t.a / 255.0};
  double s[4];
  for (int i = 0; i < 4; ++i) s[i] = Channel(texel, i) * mod[i];
  const double a = s[3] / 255;
  u32 out = 0;
  for (int i = 0; i < 3; ++i) out |= u32(std::lround(s[i] * a + Channel(d, i) * (1 - a))) << (8 * i);
  return out | u32(std::lround(s[3] + Channel(d, 3) * (1 - a))) << 24;
}

void ExpectNear(u32 got, u32 want, const char* what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Channel(got, i), Channel(want, i), 1) << what << std::hex << ": got 0x" << got << ", want 0x" << want;
}

TEST(SoftRaster, BlendAndTintArithmetic) {
  struct Known {
    u32 texel;
    Tint tint;
    u32 dst, want;
  };
  const Known known[] = {
      {Rgba(255, 0, 0, 128), {}, Rgba(0, 0, 255, 255), Rgba(128, 0, 127, 255)},
      {Rgba(255, 255, 255, 255), {255, 255, 255, 128}, Rgba(0, 0, 0, 0), Rgba(128, 128, 128, 128)},
      {Rgba(200, 100, 50, 255), {128, 255, 0, 255}, Rgba(9, 9, 9, 9), Rgba(100, 100, 0, 255)},
      {Rgba(10, 20, 30, 0), {}, Rgba(1, 2, 3, 4), Rgba(1, 2, 3, 4)},
      {Rgba(10, 20, 30, 255), {}, Rgba(1, 2, 3, 4), Rgba(10, 20, 30, 255)},
      {Rgba(255, 255, 255, 255), {255, 255, 255, 0}, Rgba(1, 2, 3, 4), Rgba(1, 2, 3, 4)},
  };
  // Seven pixels wide, so both the four-at-a-time body and the one-by-one tail are seen.
  const Vec2 strip[4] = {{1, 1}, {8, 1}, {8, 2}, {1, 2}};
  for (const Known& k : known) {
    Canvas canvas(10, 3, k.dst);
    const ConstPixels src{&k.texel, 1, 1, 1};
    DrawQuad(canvas.view(), &src, strip, kFullUv, k.tint);
    for (int x = 1; x < 8; ++x) ExpectNear(canvas.at(x, 1), k.want, "known");
    EXPECT_EQ(canvas.at(0, 1), k.dst);
    EXPECT_EQ(canvas.at(8, 1), k.dst);
  }

  // Random texels and frame under a handful of tints; rows of all-clear and all-solid
  // texels take the shortcuts.
  Picture pic(13, 9, 3, false);
  for (int x = 0; x < pic.w; ++x) {
    pic.px[x] |= 0xFF000000u;
    pic.px[std::size_t(pic.w) + x] &= 0x00FFFFFFu;
  }
  const Tint tints[] = {{}, {255, 255, 255, 128}, {200, 100, 50, 255}, {10, 250, 128, 77}};
  const Vec2 p[4] = {{1, 1}, {14, 1}, {14, 10}, {1, 10}};
  for (const Tint& t : tints) {
    for (bool textured : {true, false}) {
      SCOPED_TRACE(testing::Message() << "tint " << int(t.r) << "," << int(t.g) << "," << int(t.b) << "," << int(t.a)
                                      << (textured ? " textured" : " solid"));
      Canvas canvas(16, 12, 0);
      std::mt19937 rng(4);
      for (u32& c : canvas.buf)
        if (c != kSentinel) c = u32(rng());
      const Canvas before = canvas;
      const ConstPixels src = pic.view();
      DrawQuad(canvas.view(), textured ? &src : nullptr, p, kFullUv, t);
      for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
          const u32 d = before.at(x + 1, y + 1);
          ExpectNear(canvas.at(x + 1, y + 1), Reference(textured ? pic.at(x, y) : 0xFFFFFFFFu, t, d), "random");
        }
      EXPECT_EQ(canvas.at(0, 0), before.at(0, 0));
    }
  }
}

TEST(SoftRaster, ClipRectangleBoundsTheDrawing) {
  const Vec2 p[4] = {{-5, -5}, {40, -5}, {40, 40}, {-5, 40}};
  struct Case {
    ClipRect clip;
    int x0, y0, x1, y1;  // what must change
  };
  const Case cases[] = {{{2, 3, 5, 7}, 2, 3, 5, 7},
                        {{-10, -10, 4, 2}, 0, 0, 4, 2},
                        {{6, 5, 100, 100}, 6, 5, 20, 10},
                        {{5, 5, 5, 9}, 0, 0, 0, 0},
                        {{8, 8, 3, 3}, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip.x0 << "," << c.clip.y0 << " to " << c.clip.x1 << "," << c.clip.y1);
    Canvas canvas(20, 10, kBlack);
    DrawQuad(canvas.view(), nullptr, p, nullptr, Tint{10, 20, 30, 255}, false, &c.clip);
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x) {
        const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        EXPECT_EQ(canvas.at(x, y), in ? Rgba(10, 20, 30, 255) : kBlack) << x << "," << y;
      }
    EXPECT_TRUE(canvas.MarginUntouched());
  }
}

// Bad numbers never crash nor reach past the frame; what is plainly drawable still draws.
TEST(SoftRaster, HostileGeometryStaysInsideTheFrame) {
  enum Expect { Nothing, Everything, Something };
  struct Case {
    const char* name;
    std::array<Vec2, 3> p;
    std::array<Vec2, 3> uv;
    Expect expect;
  };
  const std::array<Vec2, 3> uv = {{{0, 0}, {1, 0}, {0, 1}}};
  const Case cases[] = {
      {"NaN corner", {{{1, 1}, {kNaN, 2}, {3, 9}}}, uv, Nothing},
      {"infinite corner", {{{1, 1}, {kInf, 2}, {3, 9}}}, uv, Nothing},
      {"NaN uv", {{{1, 1}, {18, 2}, {3, 9}}}, {{{0, 0}, {kNaN, 0}, {0, 1}}}, Nothing},
      {"collinear", {{{1, 1}, {5, 5}, {9, 9}}}, uv, Nothing},
      {"a single point", {{{4, 4}, {4, 4}, {4, 4}}}, uv, Nothing},
      {"thinner than a pixel centre row", {{{0, 3.6f}, {20, 3.6f}, {10, 3.9f}}}, uv, Nothing},
      {"wholly off to the left", {{{-50, 0}, {-1, 0}, {-20, 9}}}, uv, Nothing},
      {"far beyond every side", {{{-1e7f, -1e7f}, {1e7f, -1e7f}, {0, 1e7f}}}, uv, Everything},
      {"far beyond, other winding", {{{-1e7f, -1e7f}, {0, 1e7f}, {1e7f, -1e7f}}}, uv, Everything},
      {"beyond float sense", {{{-1e30f, -1e30f}, {3e30f, 0}, {-1e30f, 3e30f}}}, uv, Everything},
      {"one corner far away", {{{2, 2}, {1e9f, 5}, {2, 8}}}, uv, Something},
      {"needle", {{{0.5f, 0}, {0.503f, 10}, {0.497f, 10}}}, uv, Something},
      {"wild uv", {{{1, 1}, {18, 2}, {3, 9}}}, {{{-1e30f, 0}, {1e30f, 5}, {0, -7}}}, Something},
  };
  const Picture pic(8, 8, 5, true);
  const ConstPixels src = pic.view();
  for (const Case& c : cases) {
    for (bool textured : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (textured ? ", textured" : ", solid"));
      Canvas canvas(20, 10, 0);
      DrawTriangle(canvas.view(), textured ? &src : nullptr, c.p.data(), c.uv.data(), Tint{9, 9, 9, 255}, textured);
      EXPECT_TRUE(canvas.MarginUntouched());
      const int changed = canvas.CountNot(0);
      switch (c.expect) {
        case Nothing:
          EXPECT_EQ(changed, 0);
          break;
        case Something:
          EXPECT_GT(changed, 0);
          break;
        case Everything:
          EXPECT_EQ(changed, canvas.w * canvas.h);
          break;
      }
    }
  }

  // Frames and pictures that make no sense are refused, not read or written.
  const Vec2 p[3] = {{0, 0}, {10, 0}, {0, 10}};
  Canvas canvas(10, 10, 0);
  Pixels shortPitch = canvas.view();
  shortPitch.pitch = 5;
  DrawTriangle(shortPitch, nullptr, p, nullptr, Tint{});
  DrawTriangle(Pixels{nullptr, 10, 10, 10}, nullptr, p, nullptr, Tint{});
  const ConstPixels badPic{pic.px.data(), 8, 8, 4};
  DrawTriangle(canvas.view(), &badPic, p, uv.data(), Tint{});
  DrawTriangle(canvas.view(), &src, p, nullptr, Tint{});
  EXPECT_EQ(canvas.CountNot(0), 0);
  EXPECT_TRUE(canvas.MarginUntouched());
}

}  // namespace
