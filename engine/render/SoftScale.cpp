#include "engine/render/SoftScale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/WorkerPool.h"

namespace eng::soft {
namespace {

using u32 = std::uint32_t;

// Where output pixel i of n samples a source of m pixels: the first source pixel and
// the weight (0..256) of the one after it.
struct Tap {
  int at, next;
  u32 weight;
};

// Taps of output pixels first .. first + count - 1.
std::vector<Tap> Taps(int n, int m, int first, int count) {
  std::vector<Tap> taps(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) {
    // Centre of output pixel i in source pixels, in 1/256 steps, exactly in integers.
    std::int64_t pos = ((2 * std::int64_t(i) + 1) * m * 256) / (2 * std::int64_t(n)) - 128;
    pos = std::clamp<std::int64_t>(pos, 0, std::int64_t(m - 1) * 256);
    const int at = int(pos >> 8);
    taps[std::size_t(i - first)] = {at, std::min(at + 1, m - 1), u32(pos & 255)};
  }
  return taps;
}

// a * (256 - w) + b * w for the two channels of each pair, back to 8 bits.
inline u32 Mix(u32 a, u32 b, u32 w) {
  constexpr u32 kPairs = 0x00FF00FFu;
  const u32 iw = 256 - w;
  const u32 lo = (((a & kPairs) * iw + (b & kPairs) * w + 0x00800080u) >> 8) & kPairs;
  const u32 hi = ((((a >> 8) & kPairs) * iw + ((b >> 8) & kPairs) * w + 0x00800080u) >> 8) & kPairs;
  return lo | hi << 8;
}

void Rows(const ConstPixels& src, const Pixels& dst, const std::vector<Tap>& xs, const std::vector<Tap>& ys, int y0,
          int y1) {
  for (int y = y0; y < y1; ++y) {
    const Tap ty = ys[std::size_t(y)];
    const u32* r0 = src.px + std::size_t(ty.at) * std::size_t(src.pitch);
    const u32* r1 = src.px + std::size_t(ty.next) * std::size_t(src.pitch);
    u32* out = dst.px + std::size_t(y) * std::size_t(dst.pitch);
    for (int x = 0; x < dst.w; ++x) {
      const Tap tx = xs[std::size_t(x)];
      const u32 top = Mix(r0[tx.at], r0[tx.next], tx.weight);
      const u32 bottom = Mix(r1[tx.at], r1[tx.next], tx.weight);
      out[x] = Mix(top, bottom, ty.weight);
    }
  }
}

}  // namespace

void Scale(ConstPixels src, Pixels dst, int threads) { ScaleRegion(src, dst.w, dst.h, 0, 0, dst, threads); }

void ScaleRegion(ConstPixels src, int fullW, int fullH, int x0, int y0, Pixels dst, int threads) {
  if (!src.px || !dst.px || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || src.pitch < src.w ||
      dst.pitch < dst.w || x0 < 0 || y0 < 0 || x0 + dst.w > fullW || y0 + dst.h > fullH)
    return;
  const std::vector<Tap> xs = Taps(fullW, src.w, x0, dst.w), ys = Taps(fullH, src.h, y0, dst.h);
  // A band of rows is worth handing to another thread for a quarter of a million
  // pixels or so.
  if (threads <= 0) threads = int(std::max<std::int64_t>(1, std::int64_t(dst.w) * dst.h / 250000));
  threads = std::clamp(threads, 1, std::min(dst.h, 8));
  if (threads == 1) {
    Rows(src, dst, xs, ys, 0, dst.h);
    return;
  }
  const int band = (dst.h + threads - 1) / threads;
  WorkerPool::Shared().ForEach(std::size_t(threads), [&](std::size_t t) {
    const int b0 = int(t) * band, b1 = std::min(dst.h, b0 + band);
    if (b0 < b1) Rows(src, dst, xs, ys, b0, b1);
  });
}

}  // namespace eng::soft
