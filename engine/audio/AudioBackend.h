#pragma once
// Where sound goes: OpenAL in a window, a mixing back end (optionally into a file) in
// headless runs, a recording one in tests. Audio sources talk to this, never to OpenAL directly.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Current.h"

namespace eng {

using VoiceId = std::uint32_t;  // 0 = no voice

class AudioBackend : public CurrentInstance<AudioBackend> {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice. Returns 0 and plays nothing for a null clip.
  virtual VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Once per frame with the game time in seconds; finished voices are reclaimed here.
  virtual void Update(double gameTime) = 0;
  // Ends all voices and flushes any output file.
  virtual void Shutdown() {}
};

// What the recording back end saw: the tests' oracle.
struct AudioEvent {
  enum Kind { Play, Stop, Volume, Pitch } kind;
  double time;           // game time of the event
  VoiceId voice;
  std::string clip;      // clip name
  float volume;
  float pitch;
  bool loop;
};

// Plays into nothing and keeps nothing but the voices sounding: each runs out in game
// time as it would aloud, and with a file named the mix streams into it (16-bit
// stereo 44.1 kHz WAV, closed at Shutdown). A window without a sound device gets one
// of these, and so does a headless run, so memory stays flat however long it runs.
class MixingAudioBackend : public AudioBackend {
 public:
  explicit MixingAudioBackend(std::string wavOut = {});
  ~MixingAudioBackend() override;
  VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(double gameTime) override;
  void Shutdown() override;

  // True when a WAV file was asked for and could not be written whole (logged).
  bool outputFailed() const;

 protected:
  struct VoiceInfo {
    std::string clip;
    float volume, pitch;
    bool loop;
  };
  // What a voice plays now; false once it has ended or was never started.
  bool Describe(VoiceId voice, VoiceInfo& out) const;
  // Called as a voice ends, whether it ran out or was stopped.
  virtual void Ended(VoiceId, const VoiceInfo&) {}
  double now() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The tests' oracle: mixes like the back end above and also keeps every call it was
// given, so it grows with every volume or pitch change. Used only when a test or a
// caller asks for the log.
class RecordingAudioBackend : public MixingAudioBackend {
 public:
  using MixingAudioBackend::MixingAudioBackend;
  VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;

  const std::vector<AudioEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

 protected:
  void Ended(VoiceId voice, const VoiceInfo& info) override { ended_[voice] = info; }

 private:
  AudioEvent Event(AudioEvent::Kind kind, VoiceId voice) const;
  void LogChange(AudioEvent::Kind kind, VoiceId voice, float AudioEvent::*field, float value);
  std::vector<AudioEvent> events_;
  // What a voice was when it ended, so a later Stop or SetVolume on it is still
  // recorded with its clip: the log reads the same whether or not the sound had run
  // out by then.
  std::unordered_map<VoiceId, VoiceInfo> ended_;
};

// OpenAL Soft. Returns null when no device can be opened (the caller falls back to
// the mixing back end, so a machine without sound still plays).
std::unique_ptr<AudioBackend> MakeOpenALBackend();

}  // namespace eng
