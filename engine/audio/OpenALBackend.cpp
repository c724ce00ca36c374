#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The web page's OpenAL (on Web Audio) has no extension header; the limiter is asked
// for by name and is simply not there.
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceParams.h"
#include "engine/core/Log.h"

namespace eng {

using audio_detail::ClampPitch;
using audio_detail::ClampVolume;

namespace {

// Far more than a scene ever overlaps (music, an engine loop, a few one-shots and a
// voice line), and well under what OpenAL Soft offers, so creation never fails on a
// small device.
constexpr std::size_t kMaxSources = 48;

class OpenALBackend final : public AudioBackend {
 public:
  OpenALBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenALBackend() override { Shutdown(); }

  VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
    if (!context_ || !clip || clip->frames() == 0) return 0;
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    const ALuint source = AcquireSource();
    if (source == 0) return 0;

    alGetError();
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_GAIN, ClampVolume(volume));
    alSourcef(source, AL_PITCH, ClampPitch(pitch));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Everything the game plays is flat: no 3D placement, no distance fall-off.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (loop) alSourcef(source, AL_SAMPLE_OFFSET, float(LoopStart(clip)));
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
      ReleaseSource(source);
      return 0;
    }
    const VoiceId id = NewId();
    voices_[id] = {source, clip, loop, serial_++};
    return id;
  }

  void Stop(VoiceId voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    ReleaseSource(it->second.source);
    voices_.erase(it);
  }

  void SetVolume(VoiceId voice, float volume) override {
    if (auto it = voices_.find(voice); it != voices_.end()) alSourcef(it->second.source, AL_GAIN, ClampVolume(volume));
  }

  void SetPitch(VoiceId voice, float pitch) override {
    if (auto it = voices_.find(voice); it != voices_.end()) alSourcef(it->second.source, AL_PITCH, ClampPitch(pitch));
  }

  bool IsPlaying(VoiceId voice) const override {
    auto it = voices_.find(voice);
    return it != voices_.end() && State(it->second.source) == AL_PLAYING;
  }

  void Update(double) override {
    if (!context_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (State(it->second.source) == AL_STOPPED) {
        ReleaseSource(it->second.source);
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
    // A clip nobody holds any more cannot be on a source (voices hold their clip), so
    // its buffer can go; this also keeps a reused address from finding a stale buffer.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Shutdown() override {
    if (!context_) return;
    for (auto& [id, v] : voices_) ReleaseSource(v.source);
    voices_.clear();
    if (!sources_.empty()) alDeleteSources(ALsizei(sources_.size()), sources_.data());
    sources_.clear();
    free_.clear();
    for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
  }

 private:
  struct Voice {
    ALuint source;
    AudioClip clip;  // keeps the buffer's clip alive while it sounds
    bool loop;
    std::uint64_t serial;  // play order, for stealing the oldest one-shot
  };
  struct CachedBuffer {
    ALuint buffer;
    std::weak_ptr<const AudioClipData> clip;
  };

  static ALint State(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  // Where a new copy of a looping clip starts, given the copies already sounding.
  double LoopStart(const AudioClip& clip) const {
    std::size_t sounding = 0;
    double oldestPos = 0.0;
    for (const auto& [id, v] : voices_) {
      if (!v.loop || v.clip != clip || State(v.source) != AL_PLAYING) continue;
      if (sounding++ == 0) {
        ALfloat pos = 0.0f;
        alGetSourcef(v.source, AL_SAMPLE_OFFSET, &pos);
        oldestPos = pos;
      }
    }
    return audio_detail::LoopStartFrame(sounding, oldestPos, double(clip->frames()));
  }

  VoiceId NewId() {
    VoiceId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    return id;
  }

  ALuint BufferFor(const AudioClip& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
      if (!it->second.clip.expired()) return it->second.buffer;
      alDeleteBuffers(1, &it->second.buffer);  // an old clip's address, reused
      buffers_.erase(it);
    }
    // 16-bit is the one format every OpenAL implementation takes.
    std::vector<ALshort> pcm(clip->samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = ALshort(std::lrint(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
    const auto bytes = pcm.size() * sizeof(ALshort);
    if (bytes > std::size_t(std::numeric_limits<ALsizei>::max())) return 0;

    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(), ALsizei(bytes),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      Log::Error("Audio: OpenAL refused the clip " + clip->name);
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_[clip.get()] = {buffer, clip};
    return buffer;
  }

  ALuint AcquireSource() {
    if (!free_.empty()) {
      const ALuint s = free_.back();
      free_.pop_back();
      return s;
    }
    if (sources_.size() < kMaxSources) {
      alGetError();
      ALuint s = 0;
      alGenSources(1, &s);
      if (alGetError() == AL_NO_ERROR) {
        sources_.push_back(s);
        return s;
      }
    }
    // All sources busy: a one-shot that has run out but not yet been reclaimed goes
    // first, else the oldest one-shot. Loops (music, engines) are never cut.
    auto victim = voices_.end();
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
      if (State(it->second.source) == AL_STOPPED) {
        victim = it;
        break;
      }
      if (!it->second.loop && (victim == voices_.end() || it->second.serial < victim->second.serial)) victim = it;
    }
    if (victim == voices_.end()) return 0;
    const ALuint s = victim->second.source;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    voices_.erase(victim);
    return s;
  }

  void ReleaseSource(ALuint source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    free_.push_back(source);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::map<VoiceId, Voice> voices_;
  std::map<const AudioClipData*, CachedBuffer> buffers_;
  std::vector<ALuint> sources_;  // every source we created
  std::vector<ALuint> free_;
  VoiceId nextId_ = 1;
  std::uint64_t serial_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeOpenALBackend() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  // OpenAL Soft's own limiter on the output, where the device offers it: the same
  // soft ceiling the mixing back end has.
  const ALCint limiter[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
  const bool canLimit = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE;
  ALCcontext* context = alcCreateContext(device, canLimit ? limiter : nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // The mix's headroom, the same as the mixing back end's.
  alListenerf(AL_GAIN, audio_detail::kMasterGain);
  return std::make_unique<OpenALBackend>(device, context);
}

}  // namespace eng
