#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Nothing the game ships is longer than a music loop; a header claiming hours is a
// broken or hostile file, and we would rather refuse it than allocate gigabytes.
constexpr sf_count_t kMaxFrames = sf_count_t(48000) * 60 * 10;
constexpr int kMaxChannels = 64;
constexpr sf_count_t kChunkFrames = 4096;

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

void Fail(const std::string& file, const std::string& why) {
  Log::Error("Audio: cannot decode " + file + ": " + why);
}

// Float files hold whatever the writer put there; the mixers assume -1..1.
float Sanitize(float s) {
  if (!std::isfinite(s)) return 0.0f;
  return s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
}

}  // namespace

AudioClip DecodeAudioFile(const std::string& file, const std::string& name) {
  std::error_code ec;
  // A clip that is simply not there is normal (optional voices, missing languages).
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;

  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> snd(sf_open(file.c_str(), SFM_READ, &info));
  if (!snd) {
    Fail(file, sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.channels > kMaxChannels) {
    Fail(file, "unsupported channel count " + std::to_string(info.channels));
    return nullptr;
  }
  if (info.samplerate < 1000 || info.samplerate > 384000) {
    Fail(file, "unsupported sample rate " + std::to_string(info.samplerate));
    return nullptr;
  }
  if (info.frames > kMaxFrames) {
    Fail(file, "too long");
    return nullptr;
  }
  sf_command(snd.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

  // Both back ends speak mono and stereo; wider files keep their front pair.
  const int inCh = info.channels;
  const int outCh = inCh >= 2 ? 2 : 1;
  auto clip = std::make_shared<AudioClipData>();
  clip->name = name;
  clip->sampleRate = info.samplerate;
  clip->channels = outCh;
  // The header's length is a hint only: a few bytes may claim ten minutes.
  if (info.frames > 0) clip->samples.reserve(std::size_t(std::min<sf_count_t>(info.frames, kChunkFrames * 64)) * outCh);

  // Read in chunks until the decoder stops: a truncated file keeps what it has, and
  // the frame count in a header is never trusted for the allocation.
  std::vector<float> chunk(std::size_t(kChunkFrames) * inCh);
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(snd.get(), chunk.data(), kChunkFrames);
    if (got <= 0) break;
    total += got;
    if (total > kMaxFrames) {
      Fail(file, "too long");
      return nullptr;
    }
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < outCh; ++c)
        clip->samples.push_back(Sanitize(chunk[std::size_t(f) * inCh + c]));
  }
  if (sf_error(snd.get()) != SF_ERR_NO_ERROR && clip->samples.empty()) {
    Fail(file, sf_strerror(snd.get()));
    return nullptr;
  }
  return clip;
}

}  // namespace eng
