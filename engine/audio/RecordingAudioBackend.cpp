#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceParams.h"
#include "engine/core/Log.h"

namespace eng {

using audio_detail::ClampPitch;
using audio_detail::ClampVolume;
using audio_detail::kMasterGain;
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

struct MixingAudioBackend::Impl {
  explicit Impl(MixingAudioBackend& o) : owner(o) {}
  MixingAudioBackend& owner;
  std::map<VoiceId, Voice> voices;  // ordered: the mix adds voices in a fixed order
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
    const VoiceId id = it->first;
    const VoiceInfo info{v.clip->name, v.volume, v.pitch, v.loop};
    auto next = voices.erase(it);
    owner.Ended(id, info);
    return next;
  }

  // Where a new copy of a looping clip starts, given the copies already sounding.
  double LoopStart(const AudioClip& clip) const {
    std::size_t sounding = 0;
    double oldestPos = 0.0;
    for (const auto& [id, v] : voices) {
      if (!v.loop || v.clip != clip || v.Finished()) continue;
      if (sounding++ == 0) oldestPos = v.pos;
    }
    return audio_detail::LoopStartFrame(sounding, oldestPos, double(clip->frames()));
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
      for (std::size_t i = 0; i < chunk * 2; ++i)
        pcm[i] = short(std::lrint(audio_detail::SoftLimit(kMasterGain * mix[i]) * 32767.0f));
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

MixingAudioBackend::MixingAudioBackend(std::string wavOut) : impl_(std::make_unique<Impl>(*this)) {
  if (wavOut.empty()) return;
  impl_->wavPath = std::move(wavOut);
  SF_INFO info{};
  info.samplerate = kOutputRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  impl_->out = sf_open(impl_->wavPath.c_str(), SFM_WRITE, &info);
  // Without the file the run goes on; only the listening copy is lost.
  if (!impl_->out) {
    Log::Error("Audio: cannot write " + impl_->wavPath + ": " + sf_strerror(nullptr));
    impl_->outFailed = true;
  }
}

bool MixingAudioBackend::outputFailed() const { return impl_->outFailed; }

MixingAudioBackend::~MixingAudioBackend() { Shutdown(); }

VoiceId MixingAudioBackend::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (!clip) return 0;
  const VoiceId id = impl_->NewId();
  Voice v;
  v.clip = clip;
  v.volume = ClampVolume(volume);
  v.pitch = ClampPitch(pitch);
  v.loop = loop;
  if (loop) v.pos = impl_->LoopStart(clip);
  impl_->voices.emplace(id, std::move(v));
  return id;
}

void MixingAudioBackend::Stop(VoiceId voice) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) impl_->Reclaim(it);
}

void MixingAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) it->second.volume = ClampVolume(volume);
}

void MixingAudioBackend::SetPitch(VoiceId voice, float pitch) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) it->second.pitch = ClampPitch(pitch);
}

bool MixingAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  return it != impl_->voices.end() && !it->second.Finished();
}

void MixingAudioBackend::Update(double gameTime) {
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

void MixingAudioBackend::Shutdown() {
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) it = impl_->Reclaim(it);
  impl_->CloseOutput();
}

bool MixingAudioBackend::Describe(VoiceId voice, VoiceInfo& out) const {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return false;
  const Voice& v = it->second;
  out = {v.clip->name, v.volume, v.pitch, v.loop};
  return true;
}

double MixingAudioBackend::now() const { return impl_->now; }

// --- the recording back end ------------------------------------------------------------

AudioEvent RecordingAudioBackend::Event(AudioEvent::Kind kind, VoiceId voice) const {
  VoiceInfo info;
  if (Describe(voice, info)) return {kind, now(), voice, info.clip, info.volume, info.pitch, info.loop};
  if (auto it = ended_.find(voice); it != ended_.end())
    return {kind, now(), voice, it->second.clip, it->second.volume, it->second.pitch, it->second.loop};
  return {kind, now(), voice, {}, 0.0f, 1.0f, false};
}

VoiceId RecordingAudioBackend::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  const VoiceId id = MixingAudioBackend::Play(clip, volume, pitch, loop);
  if (id) events_.push_back(Event(AudioEvent::Play, id));
  return id;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
  if (voice == 0) return;
  events_.push_back(Event(AudioEvent::Stop, voice));
  MixingAudioBackend::Stop(voice);
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
  MixingAudioBackend::SetVolume(voice, volume);
  LogChange(AudioEvent::Volume, voice, &AudioEvent::volume, ClampVolume(volume));
}

void RecordingAudioBackend::SetPitch(VoiceId voice, float pitch) {
  MixingAudioBackend::SetPitch(voice, pitch);
  LogChange(AudioEvent::Pitch, voice, &AudioEvent::pitch, ClampPitch(pitch));
}

// A change is logged with the value asked for (clamped), even on a voice that ended.
void RecordingAudioBackend::LogChange(AudioEvent::Kind kind, VoiceId voice, float AudioEvent::*field, float value) {
  if (voice == 0) return;
  AudioEvent e = Event(kind, voice);
  e.*field = value;
  events_.push_back(std::move(e));
}

}  // namespace eng
