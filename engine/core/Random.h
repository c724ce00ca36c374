#pragma once
// The seeded random source. Integer ranges exclude their upper end, float ranges
// include both ends, as the game's rules use them.
#include <cstdint>

namespace eng {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint64_t NextU64();
  // [minInclusive, maxExclusive); returns min when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // [min, max], both ends possible.
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::uint64_t s_[4];
};

// The engine's shared source (seeded by --seed).
namespace Random {
RandomSource& Source();
inline int Range(int a, int b) { return Source().Range(a, b); }
inline float Range(float a, float b) { return Source().Range(a, b); }
inline float Value() { return Source().Value(); }
void InitState(std::uint64_t seed);
}  // namespace Random

}  // namespace eng
