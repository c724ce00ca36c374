#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceParams.h"
#include "engine/core/Log.h"

namespace eng {

using audio_detail::ClampPitch;
using audio_detail::ClampVolume;
using audio_detail::kOutputRate;

namespace {

struct Voice {
  AudioClip clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  double pos = 0.0;  // read position in the clip's own frames

  double frames() const { return double(clip->frames()); }
  bool Finished() const { return frames() <= 0.0 || (!loop && pos >= frames()); }
  // Source frames consumed per output frame: pitch is a resampling rate.
  double Step() const { return double(pitch) * clip->sampleRate / kOutputRate; }
  void Wrap() {
    if (loop && pos >= frames()) pos = std::fmod(pos, frames());
  }

  // Linear interpolation; a loop reads across its seam into its own start, a one-shot
  // holds its last frame rather than inventing a fade.
  float Sample(std::size_t i0, double frac, int ch) const {
    const std::size_t n = clip->frames();
    const int chans = clip->channels;
    const int c = ch < chans ? ch : 0;
    std::size_t i1 = i0 + 1;
    if (i1 >= n) i1 = loop ? 0 : n - 1;
    const float a = clip->samples[i0 * chans + c];
    const float b = clip->samples[i1 * chans + c];
    return float(a + (b - a) * frac);
  }
};

constexpr std::size_t kChunkFrames = 4096;

}  // namespace

struct RecordingAudioBackend::Impl {
  std::map<VoiceId, Voice> voices;  // ordered: the mix adds voices in a fixed order
  // What a voice was when it ended, so a later Stop or SetVolume on it is still
  // recorded with its clip: the log of calls reads the same whether or not the
  // sound had run out by then.
  struct Ended {
    std::string clip;
    float volume, pitch;
    bool loop;
  };
  std::unordered_map<VoiceId, Ended> ended;
  VoiceId nextId = 1;
  double now = 0.0;
  long long clock = 0;  // output frames since game time 0

  // The optional mixer. Output streams to the file as game time passes, so a long
  // headless run never holds its whole sound in memory.
  std::string wavPath;
  SNDFILE* out = nullptr;
  bool outFailed = false;
  std::vector<float> mix;
  std::vector<short> pcm;

  VoiceId NewId() {
    VoiceId id = nextId++;
    if (nextId == 0) nextId = 1;
    return id;
  }

  std::map<VoiceId, Voice>::iterator Reclaim(std::map<VoiceId, Voice>::iterator it) {
    const Voice& v = it->second;
    ended[it->first] = {v.clip->name, v.volume, v.pitch, v.loop};
    return voices.erase(it);
  }

  AudioEvent Describe(AudioEvent::Kind kind, VoiceId id) const {
    if (auto it = voices.find(id); it != voices.end()) {
      const Voice& v = it->second;
      return {kind, now, id, v.clip->name, v.volume, v.pitch, v.loop};
    }
    if (auto it = ended.find(id); it != ended.end())
      return {kind, now, id, it->second.clip, it->second.volume, it->second.pitch, it->second.loop};
    return {kind, now, id, {}, 0.0f, 1.0f, false};
  }

  // Time is kept in output frames in both modes, so a voice ends on the same frame
  // whether or not it is being mixed.
  void Advance(long long n) {
    for (auto it = voices.begin(); it != voices.end();) {
      Voice& v = it->second;
      if (!v.Finished()) {
        v.pos += double(n) * v.Step();
        v.Wrap();
      }
      it = v.Finished() ? Reclaim(it) : std::next(it);
    }
    clock += n;
  }

  void Render(long long n) {
    while (n > 0 && out) {
      const std::size_t chunk = std::size_t(std::min<long long>(n, kChunkFrames));
      mix.assign(chunk * 2, 0.0f);
      for (auto it = voices.begin(); it != voices.end();) {
        MixVoice(it->second, chunk);
        it = it->second.Finished() ? Reclaim(it) : std::next(it);
      }
      pcm.resize(chunk * 2);
      for (std::size_t i = 0; i < chunk * 2; ++i) {
        // Clips built in code never went through the decoder's checks.
        const float s = std::isfinite(mix[i]) ? std::clamp(mix[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = short(std::lrint(s * 32767.0f));
      }
      if (sf_writef_short(out, pcm.data(), sf_count_t(chunk)) != sf_count_t(chunk)) {
        Log::Error("Audio: cannot write " + wavPath + ": " + sf_strerror(out));
        outFailed = true;
        CloseOutput();
      }
      clock += (long long)chunk;
      n -= (long long)chunk;
    }
    // A file that failed mid-run: the voices still have to reach the new time.
    if (n > 0) Advance(n);
  }

  void MixVoice(Voice& v, std::size_t n) {
    const double step = v.Step();
    const double frames = v.frames();
    for (std::size_t i = 0; i < n && !v.Finished(); ++i) {
      const std::size_t i0 = std::size_t(v.pos);
      const double frac = v.pos - double(i0);
      mix[i * 2] += v.volume * v.Sample(i0, frac, 0);
      mix[i * 2 + 1] += v.volume * v.Sample(i0, frac, 1);
      v.pos += step;
      if (v.loop && v.pos >= frames) v.Wrap();
    }
  }

  void CloseOutput() {
    if (out && sf_close(out) != 0 && !outFailed) {
      Log::Error("Audio: cannot finish " + wavPath);
      outFailed = true;
    }
    out = nullptr;
  }
};

RecordingAudioBackend::RecordingAudioBackend(std::string wavOut) : impl_(std::make_unique<Impl>()) {
  if (wavOut.empty()) return;
  impl_->wavPath = std::move(wavOut);
  SF_INFO info{};
  info.samplerate = kOutputRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  impl_->out = sf_open(impl_->wavPath.c_str(), SFM_WRITE, &info);
  // Without the file we still record: the run goes on, only the listening copy is lost.
  if (!impl_->out) {
    Log::Error("Audio: cannot write " + impl_->wavPath + ": " + sf_strerror(nullptr));
    impl_->outFailed = true;
  }
}

bool RecordingAudioBackend::outputFailed() const { return impl_->outFailed; }

RecordingAudioBackend::~RecordingAudioBackend() { Shutdown(); }

VoiceId RecordingAudioBackend::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (!clip) return 0;
  const VoiceId id = impl_->NewId();
  Voice v;
  v.clip = clip;
  v.volume = ClampVolume(volume);
  v.pitch = ClampPitch(pitch);
  v.loop = loop;
  events_.push_back({AudioEvent::Play, impl_->now, id, clip->name, v.volume, v.pitch, loop});
  impl_->voices.emplace(id, std::move(v));
  return id;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
  if (voice == 0) return;
  events_.push_back(impl_->Describe(AudioEvent::Stop, voice));
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) impl_->Reclaim(it);
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (voice == 0) return;
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) it->second.volume = ClampVolume(volume);
  AudioEvent e = impl_->Describe(AudioEvent::Volume, voice);
  e.volume = ClampVolume(volume);
  events_.push_back(std::move(e));
}

void RecordingAudioBackend::SetPitch(VoiceId voice, float pitch) {
  if (voice == 0) return;
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) it->second.pitch = ClampPitch(pitch);
  AudioEvent e = impl_->Describe(AudioEvent::Pitch, voice);
  e.pitch = ClampPitch(pitch);
  events_.push_back(std::move(e));
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  return it != impl_->voices.end() && !it->second.Finished();
}

void RecordingAudioBackend::Update(double gameTime) {
  // Game time only moves forward; a stale or broken value must not rewind the mix.
  if (!std::isfinite(gameTime) || gameTime <= impl_->now) return;
  impl_->now = gameTime;
  const long long n = std::llround(gameTime * kOutputRate) - impl_->clock;
  if (n <= 0) return;
  if (impl_->out)
    impl_->Render(n);
  else
    impl_->Advance(n);
}

void RecordingAudioBackend::Shutdown() {
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) it = impl_->Reclaim(it);
  impl_->CloseOutput();
}

}  // namespace eng
