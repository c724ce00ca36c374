#include "engine/render/SoftRaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KR_SOFT_AVX2 1
#define KR_AVX2_FN __attribute__((target("avx2")))
#endif

namespace eng::soft {
namespace {

using i64 = std::int64_t;
using u32 = std::uint32_t;

// Vertices snap to 1/256 pixel and the edges become exact integer lines: two triangles
// sharing an edge then agree on every pixel of it, whatever the compiler does with floats.
constexpr i64 kSub = 256;
constexpr i64 kHalf = kSub / 2;
// Frames beyond this size are refused and vertices beyond the guard band are clipped
// first; together they keep every product of the edge walk inside 64 bits.
constexpr int kMaxFrame = 1 << 16;
constexpr double kGuard = double(1 << 20);
// Texture coordinates step in 32.32 fixed point; these limits keep a whole span of
// steps from overflowing, and only ever bite on absurd uv.
constexpr double kMaxTexel = 0x1p29;
constexpr double kMaxStep = 0x1p14;

enum class Mode { Solid, Copy, Blend, Tinted };

struct Job {
  u32* dst = nullptr;
  i64 pitch = 0;
  int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  Mode mode = Mode::Solid;
  Tint tint;
  u32 solid = 0;  // the tint as a pixel, for solid triangles
  const u32* tex = nullptr;
  i64 tpitch = 0, umax = 0, vmax = 0;
  double tw = 0, th = 0;
  // u and v in texels as planes over frame pixels: u = ua * x + ub * y + uc.
  double ua = 0, ub = 0, uc = 0, va = 0, vb = 0, vc = 0;
  i64 du = 0, dv = 0;  // per pixel along a row, 32.32
  bool sse2 = false, avx2 = false;
};

std::atomic<Kernels> gKernels{Kernels::Best};

bool CpuHasAvx2() {
#if defined(KR_SOFT_AVX2)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

i64 FloorDiv(i64 a, i64 b) {  // b > 0
  const i64 q = a / b;
  return q - ((a % b != 0) & (a < 0));
}
i64 CeilDiv(i64 a, i64 b) { return -FloorDiv(-a, b); }

// Round-to-nearest x / 255 for x up to 255 * 255.
inline u32 Div255(u32 x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline u32 TintPx(u32 c, Tint t) {
  return Div255((c & 255) * t.r) | Div255((c >> 8 & 255) * t.g) << 8 | Div255((c >> 16 & 255) * t.b) << 16 |
         Div255((c >> 24) * t.a) << 24;
}

// The frame's alpha gets the source alpha laid over it, as the software renderer does.
inline u32 BlendPx(u32 s, u32 d) {
  const u32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const u32 ia = 255 - a;
  return Div255((s & 255) * a + (d & 255) * ia) | Div255((s >> 8 & 255) * a + (d >> 8 & 255) * ia) << 8 |
         Div255((s >> 16 & 255) * a + (d >> 16 & 255) * ia) << 16 | Div255(255 * a + (d >> 24) * ia) << 24;
}

template <Mode M>
inline u32 Shade(u32 texel, u32 d, Tint t) {
  if constexpr (M == Mode::Copy) {
    (void)d;
    (void)t;
    return texel;
  } else if constexpr (M == Mode::Blend) {
    (void)t;
    return BlendPx(texel, d);
  } else {
    return BlendPx(TintPx(texel, t), d);
  }
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes; the arithmetic is the scalar one exactly, so
// a span's tail (done one by one) cannot be told from its body.
struct Lanes {
  __m128i zero = _mm_setzero_si128();
  __m128i k128 = _mm_set1_epi16(128);
  __m128i k255 = _mm_set1_epi16(255);
  __m128i alpha = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  __m128i tint;
  explicit Lanes(Tint t) : tint(_mm_setr_epi16(t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a)) {}

  __m128i Div255(__m128i x) const {
    x = _mm_add_epi16(x, k128);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  }
  // Two pixels: s over d.
  __m128i Over(__m128i s, __m128i d) const {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    s = _mm_or_si128(s, alpha);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(k255, a))));
  }
  template <bool kTint>
  __m128i Blend4(__m128i s, __m128i d) const {
    __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    if constexpr (kTint) {
      sl = Div255(_mm_mullo_epi16(sl, tint));
      sh = Div255(_mm_mullo_epi16(sh, tint));
    }
    const __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
    return _mm_packus_epi16(Over(sl, dl), Over(sh, dh));
  }
};
#endif

#if defined(KR_SOFT_AVX2)
// Eight pixels at a time. u and v stay 32.32 fixed point, kept as 32-bit halves with the
// carry done by hand, so the texels chosen are exactly those of the narrower paths. The
// gather's index comes from one multiply-add of (x, y) against (1, pitch), which is why
// this path wants pictures under 32768 texels a side.
KR_AVX2_FN inline __m256i Div255x8(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Channels in pairs: red and blue in one set of 16-bit lanes, green and alpha in the other.
template <bool kTint>
KR_AVX2_FN inline __m256i Blend8(__m256i s, __m256i d, __m256i tintRb, __m256i tintGa) {
  const __m256i m = _mm256_set1_epi32(0x00FF00FF);
  __m256i rb = _mm256_and_si256(s, m), ga = _mm256_and_si256(_mm256_srli_epi32(s, 8), m);
  if constexpr (kTint) {
    rb = Div255x8(_mm256_mullo_epi16(rb, tintRb));
    ga = Div255x8(_mm256_mullo_epi16(ga, tintGa));
  }
  __m256i a = _mm256_srli_epi32(ga, 16);
  a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i ia = _mm256_xor_si256(a, m);
  ga = _mm256_or_si256(ga, _mm256_set1_epi32(0x00FF0000));  // the alpha lane lays 255 over the frame
  const __m256i drb = _mm256_and_si256(d, m), dga = _mm256_and_si256(_mm256_srli_epi32(d, 8), m);
  rb = Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(rb, a), _mm256_mullo_epi16(drb, ia)));
  ga = Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(ga, a), _mm256_mullo_epi16(dga, ia)));
  return _mm256_or_si256(rb, _mm256_slli_epi32(ga, 8));
}

template <Mode M>
KR_AVX2_FN inline void Avx2Group(const int* tex, __m256i idx, u32* d, __m256i mask, __m256i tintRb, __m256i tintGa) {
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  const __m256i s = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), tex, idx, mask, 4);
  int* at = reinterpret_cast<int*>(d);
  if constexpr (M == Mode::Copy) {
    _mm256_maskstore_epi32(at, mask, s);
  } else {
    if (_mm256_testz_si256(s, alpha)) return;
    _mm256_maskstore_epi32(at, mask, Blend8<M == Mode::Tinted>(s, _mm256_maskload_epi32(at, mask), tintRb, tintGa));
  }
}

// Eight consecutive 32.32 values c, c + dc, ... split into their high and low halves.
// The low halves carry a sign flip so that a signed compare spots the unsigned wrap.
KR_AVX2_FN inline void Avx2Lanes(i64 c, i64 dc, __m256i& lo, __m256i& hi) {
  const __m256i first = _mm256_add_epi64(_mm256_set1_epi64x(c), _mm256_setr_epi64x(0, dc, 2 * dc, 3 * dc));
  const __m256i second = _mm256_add_epi64(first, _mm256_set1_epi64x(4 * dc));
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6), odds = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  lo = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(first, evens), _mm256_permutevar8x32_epi32(second, evens), 0xF0);
  hi = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(first, odds), _mm256_permutevar8x32_epi32(second, odds), 0xF0);
  lo = _mm256_xor_si256(lo, _mm256_set1_epi32(std::int32_t(0x80000000u)));
}

// Draws a run that needs no clamping, the last few pixels under a mask.
template <Mode M>
KR_AVX2_FN void Avx2Run(const Job& j, u32* d, int n, i64 u, i64 v) {
  __m256i uL, uH, vL, vH;
  Avx2Lanes(u, j.du, uL, uH);
  Avx2Lanes(v, j.dv, vL, vH);
  const i64 su = 8 * j.du, sv = 8 * j.dv;
  const __m256i suL = _mm256_set1_epi32(std::int32_t(std::uint32_t(su))),
                suH = _mm256_set1_epi32(std::int32_t(su >> 32));
  const __m256i svL = _mm256_set1_epi32(std::int32_t(std::uint32_t(sv))),
                svH = _mm256_set1_epi32(std::int32_t(sv >> 32));
  const __m256i pitch = _mm256_set1_epi32(std::int32_t((j.tpitch << 16) | 1));
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  const __m256i tintRb = _mm256_set1_epi32(std::int32_t(u32(j.tint.r) | u32(j.tint.b) << 16));
  const __m256i tintGa = _mm256_set1_epi32(std::int32_t(u32(j.tint.g) | u32(j.tint.a) << 16));
  const int* tex = reinterpret_cast<const int*>(j.tex);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i idx = _mm256_madd_epi16(_mm256_or_si256(uH, _mm256_slli_epi32(vH, 16)), pitch);
    const __m256i s = _mm256_i32gather_epi32(tex, idx, 4);
    __m256i nL = _mm256_add_epi32(uL, suL);
    uH = _mm256_sub_epi32(_mm256_add_epi32(uH, suH), _mm256_cmpgt_epi32(uL, nL));
    uL = nL;
    nL = _mm256_add_epi32(vL, svL);
    vH = _mm256_sub_epi32(_mm256_add_epi32(vH, svH), _mm256_cmpgt_epi32(vL, nL));
    vL = nL;
    auto* at = reinterpret_cast<__m256i*>(d + i);
    if constexpr (M == Mode::Copy) {
      _mm256_storeu_si256(at, s);
    } else {
      if (_mm256_testz_si256(s, alpha)) continue;
      if (M == Mode::Blend && _mm256_testc_si256(s, alpha)) {
        _mm256_storeu_si256(at, s);
        continue;
      }
      _mm256_storeu_si256(at, Blend8<M == Mode::Tinted>(s, _mm256_loadu_si256(at), tintRb, tintGa));
    }
  }
  if (i < n) {
    const __m256i idx = _mm256_madd_epi16(_mm256_or_si256(uH, _mm256_slli_epi32(vH, 16)), pitch);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    Avx2Group<M>(tex, idx, d + i, mask, tintRb, tintGa);
  }
}
#endif

template <Mode M, bool kClamp>
void TexRun(const Job& j, u32* d, int n, i64 u, i64 v) {
  if (n <= 0) return;
  const i64 du = j.du, dv = j.dv;
  const u32* tex = j.tex;
  const i64 tp = j.tpitch, umax = j.umax, vmax = j.vmax;
  auto fetch = [&]() {
    i64 x = u >> 32, y = v >> 32;
    if constexpr (kClamp) {
      x = std::clamp<i64>(x, 0, umax);
      y = std::clamp<i64>(y, 0, vmax);
    }
    u += du;
    v += dv;
    return tex[y * tp + x];
  };
  int i = 0;
#if defined(KR_SOFT_AVX2)
  if constexpr (!kClamp) {
    if (j.avx2) {
      Avx2Run<M>(j, d, n, u, v);
      return;
    }
  }
#endif
#if defined(__SSE2__)
  if (M != Mode::Copy && !kClamp && j.sse2) {
    const Lanes k(j.tint);
    for (; i + 4 <= n; i += 4) {
      const u32 t0 = fetch();
      const u32 t1 = fetch();
      const u32 t2 = fetch();
      const u32 t3 = fetch();
      // Pictures are mostly clear margins and solid middles; both skip the arithmetic.
      if (((t0 | t1 | t2 | t3) >> 24) == 0) continue;
      const __m128i s = _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
      auto* at = reinterpret_cast<__m128i*>(d + i);
      if (M == Mode::Blend && ((t0 & t1 & t2 & t3) >> 24) == 255) {
        _mm_storeu_si128(at, s);
        continue;
      }
      _mm_storeu_si128(at, k.Blend4<M == Mode::Tinted>(s, _mm_loadu_si128(at)));
    }
  }
#endif
  for (; i < n; ++i) d[i] = Shade<M>(fetch(), d[i], j.tint);
}

template <Mode M>
void TexSpan(const Job& j, u32* d, int n, i64 u, i64 v) {
  // Rounding at the picture's border (or uv beyond 0..1) puts a few texels outside it at
  // the ends of a span. u and v are linear along it, so the texels inside form one run
  // that needs no clamping.
  auto inside = [&](int i) {
    const i64 x = (u + i * j.du) >> 32, y = (v + i * j.dv) >> 32;
    return x >= 0 && x <= j.umax && y >= 0 && y <= j.vmax;
  };
  int a = 0, b = n;
  while (a < n && !inside(a)) ++a;
  while (b > a && !inside(b - 1)) --b;
  TexRun<M, true>(j, d, a, u, v);
  TexRun<M, false>(j, d + a, b - a, u + a * j.du, v + a * j.dv);
  TexRun<M, true>(j, d + b, n - b, u + b * j.du, v + b * j.dv);
}

void SolidSpan(const Job& j, u32* d, int n) {
  if (j.tint.a == 255) {
    std::fill_n(d, n, j.solid);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const Lanes k(j.tint);
  const int simd = j.sse2 ? n : 0;
  const __m128i a = _mm_set1_epi16(j.tint.a);
  const __m128i sa = _mm_mullo_epi16(_mm_or_si128(k.tint, k.alpha), a);  // alpha lane: 255 over the frame
  const __m128i ia = _mm_sub_epi16(k.k255, a);
  for (; i + 4 <= simd; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(d + i);
    const __m128i dd = _mm_loadu_si128(at);
    const __m128i lo = k.Div255(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpacklo_epi8(dd, k.zero), ia)));
    const __m128i hi = k.Div255(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpackhi_epi8(dd, k.zero), ia)));
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = BlendPx(j.solid, d[i]);
}

i64 ToFixed(double t) {
  if (!(t > -kMaxTexel)) t = -kMaxTexel;  // also catches NaN
  if (t > kMaxTexel) t = kMaxTexel;
  t *= 0x1p32;
  const i64 r = i64(t);  // truncates; floor wanted
  return r - (double(r) > t);
}

void Span(const Job& j, int y, int x0, int x1) {
  u32* d = j.dst + y * j.pitch + x0;
  const int n = x1 - x0;
  if (j.mode == Mode::Solid) {
    SolidSpan(j, d, n);
    return;
  }
  // Sampled at the centre of the span's first pixel.
  const double px = x0 + 0.5, py = y + 0.5;
  const i64 u = ToFixed(j.ua * px + j.ub * py + j.uc);
  const i64 v = ToFixed(j.va * px + j.vb * py + j.vc);
  switch (j.mode) {
    case Mode::Copy:
      TexSpan<Mode::Copy>(j, d, n, u, v);
      break;
    case Mode::Blend:
      TexSpan<Mode::Blend>(j, d, n, u, v);
      break;
    case Mode::Tinted:
      TexSpan<Mode::Tinted>(j, d, n, u, v);
      break;
    case Mode::Solid:
      break;
  }
}

struct IPoint {
  i64 x = 0, y = 0;
};

// Walks one edge a -> b (a above b) down the rows. X() is the first column whose pixel
// centre lies at or right of the edge: a span starts there when the edge is on its
// left and ends there (exclusive) when it is on its right, so a shared edge splits its
// pixels between the two triangles exactly.
struct Edge {
  i64 q = 0, r = 0, d = 1, sq = 0, sr = 0;
  Edge() = default;
  Edge(IPoint a, IPoint b, int row) {
    const i64 dx = b.x - a.x, dy = b.y - a.y;
    d = dy * kSub;
    const i64 yc = i64(row) * kSub + kHalf;
    // Column i (centre 256 i + 128) is at or right of the edge when i * d >= n + 1,
    // that is when i > floor(n / d).
    const i64 n = dx * (yc - a.y) + (a.x - kHalf) * dy - 1;
    q = FloorDiv(n, d);
    r = n - q * d;
    const i64 step = dx * kSub;
    sq = FloorDiv(step, d);
    sr = step - sq * d;
  }
  i64 X() const { return q + 1; }
  void Step() {
    q += sq;
    r += sr;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
};

void Rows(const Job& j, int y0, int y1, Edge& left, Edge& right) {
  for (int y = y0; y < y1; ++y) {
    const i64 xl = std::max<i64>(left.X(), j.cx0), xr = std::min<i64>(right.X(), j.cx1);
    if (xl < xr) Span(j, y, int(xl), int(xr));
    left.Step();
    right.Step();
  }
}

// The first row whose pixel centre is at or below ys (y grows downwards).
int FirstRow(i64 ys) { return int(CeilDiv(ys - kHalf, kSub)); }

// One side of a convex polygon, walked from its top vertex down to its bottom one.
struct Chain {
  const IPoint* v;
  int n, at, dir;
  int rowEnd = 0;  // the first row the current edge no longer reaches
  Edge edge{};
  // Moves on to the edge that reaches row y, skipping those that end above it
  // (horizontal ones among them). The caller only asks for rows above the bottom vertex,
  // so one is always found.
  void Seek(int y) {
    for (int k = 0; k < n; ++k) {
      const int next = (at + dir + n) % n;
      const int end = FirstRow(v[next].y);
      if (end > y) {
        edge = Edge(v[at], v[next], y);
        rowEnd = end;
        return;
      }
      at = next;
    }
  }
};

// A convex polygon with its corners in order, either winding.
void RasterConvex(const Job& j, const IPoint* v, int n) {
  i64 area = 0;
  int top = 0, bottom = 0;
  for (int i = 0; i < n; ++i) {
    const IPoint a = v[i], b = v[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
    if (a.y < v[top].y) top = i;
    if (a.y > v[bottom].y) bottom = i;
  }
  if (area == 0) return;
  const int y0 = std::max(FirstRow(v[top].y), j.cy0), y1 = std::min(FirstRow(v[bottom].y), j.cy1);
  if (y0 >= y1) return;
  // With a positive area (clockwise on a y-down screen) the corners after the top one
  // run down the right side.
  Chain left{v, n, top, area > 0 ? -1 : 1}, right{v, n, top, area > 0 ? 1 : -1};
  left.Seek(y0);
  right.Seek(y0);
  for (int y = y0; y < y1;) {
    const int stop = std::min({y1, left.rowEnd, right.rowEnd});
    Rows(j, y, stop, left.edge, right.edge);
    y = stop;
    if (y >= y1) break;
    if (left.rowEnd <= y) left.Seek(y);
    if (right.rowEnd <= y) right.Seek(y);
  }
}

struct DPoint {
  double x = 0, y = 0;
};

IPoint Snap(DPoint p) { return {std::llround(p.x * kSub), std::llround(p.y * kSub)}; }

bool NearEnough(const DPoint* d, int n) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(d[i].x) <= kGuard && std::fabs(d[i].y) <= kGuard)) return false;
  return true;
}

// Cuts a polygon to one side of the line x = bound (or y = bound).
int ClipAgainst(const DPoint* in, int n, DPoint* out, bool onY, double bound, bool keepBelow) {
  auto dist = [&](DPoint p) {
    const double c = onY ? p.y : p.x;
    return keepBelow ? bound - c : c - bound;
  };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const DPoint prev = in[(i + n - 1) % n], cur = in[i];
    const double dp = dist(prev), dc = dist(cur);
    if ((dp >= 0) != (dc >= 0)) {
      // The cut lands exactly on the line: at 1e30 the interpolated coordinate would be
      // off by far more than the frame is wide.
      const double t = dp / (dp - dc);
      if (onY)
        out[m++] = {prev.x + (cur.x - prev.x) * t, bound};
      else
        out[m++] = {bound, prev.y + (cur.y - prev.y) * t};
    }
    if (dc >= 0) out[m++] = cur;
  }
  return m;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Sets the job's u and v planes from one triangle; false when they make no sense.
bool Planes(Job& j, const DPoint* d, const Vec2* t) {
  if (j.mode == Mode::Solid) return true;
  const double x0 = d[0].x, y0 = d[0].y, x1 = d[1].x, y1 = d[1].y, x2 = d[2].x, y2 = d[2].y;
  const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (det == 0) return false;
  auto plane = [&](double w0, double w1, double w2, double& a, double& b, double& c) {
    a = ((w1 - w0) * (y2 - y0) - (w2 - w0) * (y1 - y0)) / det;
    b = ((w2 - w0) * (x1 - x0) - (w1 - w0) * (x2 - x0)) / det;
    c = w0 - a * x0 - b * y0;
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
  };
  if (!plane(t[0].x * j.tw, t[1].x * j.tw, t[2].x * j.tw, j.ua, j.ub, j.uc)) return false;
  if (!plane(t[0].y * j.th, t[1].y * j.th, t[2].y * j.th, j.va, j.vb, j.vc)) return false;
  j.du = i64(std::llround(std::clamp(j.ua, -kMaxStep, kMaxStep) * 0x1p32));
  j.dv = i64(std::llround(std::clamp(j.va, -kMaxStep, kMaxStep) * 0x1p32));
  return true;
}

void DrawOne(Job j, const Vec2* p, const Vec2* t, int i0, int i1, int i2) {
  const Vec2 tp[3] = {p[i0], p[i1], p[i2]}, tt[3] = {t[i0], t[i1], t[i2]};
  for (int i = 0; i < 3; ++i)
    if (!Finite(tp[i]) || !Finite(tt[i])) return;
  const DPoint d[3] = {{tp[0].x, tp[0].y}, {tp[1].x, tp[1].y}, {tp[2].x, tp[2].y}};
  if (!Planes(j, d, tt)) return;
  if (NearEnough(d, 3)) {
    const IPoint v[3] = {Snap(d[0]), Snap(d[1]), Snap(d[2])};
    RasterConvex(j, v, 3);
    return;
  }
  // Far-flung vertices: cut the triangle to just around the clip rectangle and draw the
  // pieces with the original triangle's uv planes.
  DPoint a[8] = {d[0], d[1], d[2]}, b[8];
  int n = 3;
  n = ClipAgainst(a, n, b, false, j.cx0 - 1.0, false);
  n = ClipAgainst(b, n, a, false, j.cx1 + 1.0, true);
  n = ClipAgainst(a, n, b, true, j.cy0 - 1.0, false);
  n = ClipAgainst(b, n, a, true, j.cy1 + 1.0, true);
  for (int i = 1; i + 1 < n; ++i) {
    const IPoint v[3] = {Snap(a[0]), Snap(a[i]), Snap(a[i + 1])};
    RasterConvex(j, v, 3);
  }
}

// Most quads are rectangles turned and scaled, with the picture mapped affinely: drawn
// as one polygon they cost half the spans. The pixels are those of the two triangles,
// as a convex quad's diagonal is split exactly between them.
bool DrawWhole(Job j, const Vec2* p, const Vec2* t) {
  DPoint d[4];
  for (int i = 0; i < 4; ++i) {
    if (!Finite(p[i]) || !Finite(t[i])) return false;
    d[i] = {p[i].x, p[i].y};
  }
  if (!NearEnough(d, 4)) return false;
  IPoint v[4];
  for (int i = 0; i < 4; ++i) v[i] = Snap(d[i]);
  // Strictly convex, one winding: every corner turns the same way.
  int turns = 0;
  for (int i = 0; i < 4; ++i) {
    const IPoint a = v[i], b = v[(i + 1) % 4], c = v[(i + 2) % 4];
    const i64 cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    turns += cross > 0 ? 1 : cross < 0 ? -1 : 0;
  }
  if (turns != 4 && turns != -4) return false;
  if (!Planes(j, d, t)) return false;
  if (j.mode != Mode::Solid) {
    // The fourth corner must sit on the first triangle's planes.
    const double u3 = j.ua * d[3].x + j.ub * d[3].y + j.uc, v3 = j.va * d[3].x + j.vb * d[3].y + j.vc;
    if (!(std::fabs(u3 - t[3].x * j.tw) < 1e-3 && std::fabs(v3 - t[3].y * j.th) < 1e-3)) return false;
  }
  RasterConvex(j, v, 4);
  return true;
}

bool Prepare(Job& j, Pixels dst, const ConstPixels* src, Tint tint, bool srcOpaque, const ClipRect* clip) {
  if (!dst.px || dst.w <= 0 || dst.h <= 0 || dst.w > kMaxFrame || dst.h > kMaxFrame || dst.pitch < dst.w) return false;
  if (tint.a == 0) return false;
  j.dst = dst.px;
  j.pitch = dst.pitch;
  j.cx1 = dst.w;
  j.cy1 = dst.h;
  if (clip) {
    j.cx0 = std::max(j.cx0, clip->x0);
    j.cy0 = std::max(j.cy0, clip->y0);
    j.cx1 = std::min(j.cx1, clip->x1);
    j.cy1 = std::min(j.cy1, clip->y1);
  }
  if (j.cx0 >= j.cx1 || j.cy0 >= j.cy1) return false;
  const Kernels kernels = gKernels.load(std::memory_order_relaxed);
  j.sse2 = kernels != Kernels::Plain;
  j.tint = tint;
  j.solid = u32(tint.r) | u32(tint.g) << 8 | u32(tint.b) << 16 | u32(tint.a) << 24;
  if (!src || !src->px || src->w <= 0 || src->h <= 0) {
    j.mode = Mode::Solid;
    return true;
  }
  if (src->pitch < src->w) return false;
  j.tex = src->px;
  j.tpitch = src->pitch;
  j.umax = src->w - 1;
  j.vmax = src->h - 1;
  j.tw = src->w;
  j.th = src->h;
  const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  j.mode = white ? (srcOpaque ? Mode::Copy : Mode::Blend) : Mode::Tinted;
  j.avx2 = kernels == Kernels::Best && src->w < 32768 && src->h < 32768 && src->pitch < 32768 && CpuHasAvx2();
  return true;
}

constexpr Vec2 kNoUv[4] = {};

// One row of a picture over the frame, pixel for pixel: the arithmetic of Mode::Blend
// without the walk over texels.
#if defined(KR_SOFT_AVX2)
KR_AVX2_FN void Avx2BlendRow(const u32* s, u32* d, int n) {
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u)), none = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_testz_si256(px, alpha)) continue;
    auto* at = reinterpret_cast<__m256i*>(d + i);
    if (_mm256_testc_si256(px, alpha)) {
      _mm256_storeu_si256(at, px);
      continue;
    }
    _mm256_storeu_si256(at, Blend8<false>(px, _mm256_loadu_si256(at), none, none));
  }
  for (; i < n; ++i) d[i] = BlendPx(s[i], d[i]);
}
#endif

void BlendRow(const u32* s, u32* d, int n, Kernels kernels) {
#if defined(KR_SOFT_AVX2)
  if (kernels == Kernels::Best && CpuHasAvx2()) {
    Avx2BlendRow(s, d, n);
    return;
  }
#endif
  int i = 0;
#if defined(__SSE2__)
  if (kernels != Kernels::Plain) {
    const Lanes k(Tint{});
    for (; i + 4 <= n; i += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const u32 all = s[i] & s[i + 1] & s[i + 2] & s[i + 3], any = s[i] | s[i + 1] | s[i + 2] | s[i + 3];
      if ((any >> 24) == 0) continue;
      auto* at = reinterpret_cast<__m128i*>(d + i);
      if ((all >> 24) == 255) {
        _mm_storeu_si128(at, px);
        continue;
      }
      _mm_storeu_si128(at, k.Blend4<false>(px, _mm_loadu_si128(at)));
    }
  }
#endif
  for (; i < n; ++i) d[i] = BlendPx(s[i], d[i]);
}

}  // namespace

void BlendPicture(Pixels dst, const ConstPixels& src, int x, int y) {
  if (!dst.px || !src.px || dst.pitch < dst.w || src.pitch < src.w) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<i64>(i64(x) + src.w, dst.w)), y1 = int(std::min<i64>(i64(y) + src.h, dst.h));
  if (x1 <= x0 || y1 <= y0) return;
  const Kernels kernels = gKernels.load(std::memory_order_relaxed);
  for (int row = y0; row < y1; ++row)
    BlendRow(src.px + std::size_t(row - y) * std::size_t(src.pitch) + std::size_t(x0 - x),
             dst.px + std::size_t(row) * std::size_t(dst.pitch) + std::size_t(x0), x1 - x0, kernels);
}

void UseKernels(Kernels k) { gKernels.store(k, std::memory_order_relaxed); }

void DrawTriangle(Pixels dst, const ConstPixels* src, const Vec2 p[3], const Vec2 uv[3], Tint tint, bool srcOpaque,
                  const ClipRect* clip) {
  Job j;
  if (!p || !Prepare(j, dst, src, tint, srcOpaque, clip)) return;
  if (!uv && j.mode != Mode::Solid) return;
  DrawOne(j, p, uv ? uv : kNoUv, 0, 1, 2);
}

void DrawQuad(Pixels dst, const ConstPixels* src, const Vec2 p[4], const Vec2 uv[4], Tint tint, bool srcOpaque,
              const ClipRect* clip) {
  Job j;
  if (!p || !Prepare(j, dst, src, tint, srcOpaque, clip)) return;
  if (!uv && j.mode != Mode::Solid) return;
  const Vec2* t = uv ? uv : kNoUv;
  if (DrawWhole(j, p, t)) return;
  DrawOne(j, p, t, 0, 1, 2);
  DrawOne(j, p, t, 0, 2, 3);
}

}  // namespace eng::soft
