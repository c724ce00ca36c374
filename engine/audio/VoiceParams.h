#pragma once
// The ranges every back end plays volume and pitch in, and the mix's level, so a
// headless run and a window sound alike. OpenAL refuses a pitch of zero, and a gain
// above one is clamped by its default AL_MAX_GAIN anyway.
#include <cmath>
#include <cstddef>

namespace eng::audio_detail {

constexpr int kOutputRate = 44100;
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8.0f;

// Headroom: every voice is scaled by this before the voices are added. The clips peak
// near -4 dBFS each and a scene overlaps music, four engines, one-shots and a voice
// line; at this level a whole play-through measures about -18 LUFS, the usual level
// of games on phones and tablets, and the limiter below rarely has work to do.
constexpr float kMasterGain = 0.5f;

// The limiter on the sum: straight up to the knee, then a smooth bend toward the
// ceiling, which no sample passes (about -2 dBFS, so the true peak between samples
// stays under -1 dBTP as well).
constexpr float kLimitKnee = 0.5f;
constexpr float kLimitCeiling = 0.8f;

inline float SoftLimit(float x) {
  if (!std::isfinite(x)) return 0.0f;  // clips built in code never went through the decoder's checks
  const float a = std::fabs(x);
  if (a <= kLimitKnee) return x;
  const float room = kLimitCeiling - kLimitKnee;
  const float bent = kLimitKnee + room * std::tanh((a - kLimitKnee) / room);
  return x < 0 ? -bent : bent;
}

// Where a copy of a loop starts when `sounding` copies of the same clip already play:
// the first copy starts at the top, later ones at spread fractions of the loop from
// the oldest copy's position, so copies started together never add up in phase.
inline double LoopStartFrame(std::size_t sounding, double oldestPos, double frames) {
  if (sounding == 0 || !(frames > 0.0)) return 0.0;
  constexpr double kGolden = 0.6180339887498949;
  const double offset = std::fmod(double(sounding) * kGolden, 1.0) * frames;
  return std::fmod(oldestPos + offset, frames);
}

inline float ClampVolume(float v) {
  if (!std::isfinite(v) || v < 0.0f) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

inline float ClampPitch(float p) {
  if (!std::isfinite(p)) return 1.0f;
  return p < kMinPitch ? kMinPitch : (p > kMaxPitch ? kMaxPitch : p);
}

}  // namespace eng::audio_detail
