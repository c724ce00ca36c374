/*
 * Turns a scene object's play, stop, volume and pitch calls into voice calls on the current audio
 * back end, keeping only voice ids. Sources sit in a process-wide list from constructor to
 * destructor, which lets a group level change walk them and push fresh gains to their voices. With
 * no back end, settings are still stored but nothing plays.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <array>

#include "engine/core/SceneTree.h"

namespace eng {

namespace {
AudioBackend* Backend() { return AudioBackend::Current(); }

// Main thread only, as every source is. Never freed: a source may outlive the
// statics at the process's exit.
std::vector<AudioSource*>& Live() {
  static auto* live = new std::vector<AudioSource*>();
  return *live;
}
// Indexed by AudioGroup, so another group needs another slot and starting value here.
std::array<float, 2>& Levels() {
  static std::array<float, 2>* levels = [] {
    auto* l = new std::array<float, 2>{1.0f, 1.0f};
    RegisterStaticReset([l] { l->fill(1.0f); });
    return l;
  }();
  return *levels;
}
}  // namespace

AudioSource::AudioSource() { Live().push_back(this); }
AudioSource::~AudioSource() { std::erase(Live(), this); }

void AudioSource::setGroup(AudioGroup g) {
  group_ = g;
  ApplyGains();
}

void AudioSource::SetGroupLevel(AudioGroup g, float level) {
  Levels()[std::size_t(g)] = std::clamp(level, 0.0f, 1.0f);
  for (AudioSource* s : Live())
    if (s->group_ == g) s->ApplyGains();
}

float AudioSource::GroupLevel(AudioGroup g) { return Levels()[std::size_t(g)]; }

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  ApplyGains();
}

// Volume 0.5, shot scale 0.8 and group level 0.5 give a gain of 0.2. Ended one-shots may still be
// listed, as only PlayOneShot prunes them.
void AudioSource::ApplyGains() {
  AudioBackend* b = Backend();
  if (!b) return;
  if (voice_) b->SetVolume(voice_, Gain(1));
  for (auto& s : shots_) b->SetVolume(s.id, Gain(s.scale));
}

void AudioSource::setPitch(float p) {
  pitch_ = p;
  // Reaches the own clip only; one-shots keep the pitch they started with.
  if (AudioBackend* b = Backend(); b && voice_) b->SetPitch(voice_, pitch_);
}

void AudioSource::Play() {
  AudioBackend* b = Backend();
  if (!b) return;
  // Must come before voice_ is overwritten, or the old voice would play on with no id left to stop
  // it.
  if (voice_) b->Stop(voice_);
  voice_ = clip ? b->Play(clip, Gain(1), pitch_, loop) : 0;
}

void AudioSource::Stop() {
  if (AudioBackend* b = Backend(); b && voice_) b->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioBackend* b = Backend();
  return b && voice_ && b->IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  AudioBackend* b = Backend();
  if (!b || !c) return;
  // Forget one-shots that have ended, so the list stays short.
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [b](const Shot& s) { return !b->IsPlaying(s.id); }),
               shots_.end());
  // The scale is kept so that later gain changes preserve it; id 0 means nothing started.
  if (VoiceId id = b->Play(c, Gain(volumeScale), pitch_, false)) shots_.push_back({id, volumeScale});
}

void AudioSource::OnDisable() {
  AudioBackend* b = Backend();
  if (!b) return;
  Stop();
  for (auto& s : shots_) b->Stop(s.id);
  shots_.clear();
}

// Harmless after an earlier OnDisable, which leaves voice_ at 0 and the shot list empty.
void AudioSource::OnDestroy() { OnDisable(); }

}  // namespace eng
