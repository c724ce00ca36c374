/*
 * Spreads a 64-bit seed over four words of state, then steps that state to draw the 64-bit numbers
 * behind the integer and float ranges. Each draw advances the state, so a seed fixes the results
 * only while calls come in the same order. The process-wide source runs on seed 1 until InitState
 * reseeds it.
 */
#include "engine/core/Random.h"

namespace eng {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomSource::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  // SplitMix moves x on by reference, so each word of the state gets a different value.
  for (auto& s : s_) s = SplitMix(x);
}

// xoshiro256**: the same numbers on every platform and library version.
std::uint64_t RandomSource::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening before the subtraction avoids int overflow: INT_MIN to INT_MAX gives a span of
  // 4294967295.
  const std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  // With a span of 10 the limit ends in 610 and the top six values, ending in 610 to 615, are
  // drawn again.
  std::uint64_t r;
  do r = NextU64();
  while (r >= limit);
  return int(std::int64_t(minInclusive) + std::int64_t(r % span));
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
  // 24 random bits over [0, 2^24] inclusive so both ends can come up.
  const std::uint64_t r = NextU64() % ((1ull << 24) + 1);
  const float t = float(double(r) / double(1ull << 24));
  return minInclusive + (maxInclusive - minInclusive) * t;
}

namespace Random {
RandomSource& Source() {
  static RandomSource s(1);
  return s;
}
void InitState(std::uint64_t seed) { Source().Seed(seed); }
}  // namespace Random

}  // namespace eng
