#pragma once
// The ranges every back end plays volume and pitch in, so a headless run and a
// window sound alike. OpenAL refuses a pitch of zero, and a gain above one is clamped
// by its default AL_MAX_GAIN anyway.
#include <cmath>

namespace eng::audio_detail {

constexpr int kOutputRate = 44100;
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8.0f;

inline float ClampVolume(float v) {
  if (!std::isfinite(v) || v < 0.0f) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

inline float ClampPitch(float p) {
  if (!std::isfinite(p)) return 1.0f;
  return p < kMinPitch ? kMinPitch : (p > kMaxPitch ? kMaxPitch : p);
}

}  // namespace eng::audio_detail
