#pragma once
// Where sound goes: OpenAL in a window, a recording (and optionally mixing) back end
// in headless runs and tests. Audio sources talk to this, never to OpenAL directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

using VoiceId = std::uint32_t;  // 0 = no voice

class AudioBackend {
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

class RecordingAudioBackend : public AudioBackend {
 public:
  // wavOut empty: record only. Otherwise mix every voice in game time and write a
  // 16-bit stereo 44.1 kHz WAV file at Shutdown.
  explicit RecordingAudioBackend(std::string wavOut = {});
  ~RecordingAudioBackend() override;
  VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(double gameTime) override;
  void Shutdown() override;

  // True when a WAV file was asked for and could not be written whole (logged).
  bool outputFailed() const;

  const std::vector<AudioEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<AudioEvent> events_;
};

// OpenAL Soft. Returns null when no device can be opened (the caller falls back to
// the recording back end, so a machine without sound still plays).
std::unique_ptr<AudioBackend> MakeOpenALBackend();

}  // namespace eng
