/*
 * Plays through the current AudioBackend and keeps voice ids: one for the own clip, a list for
 * one-shots. Without a backend nothing sounds, but volume and pitch are still stored for the next
 * Play. Disabling the source ends both kinds.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace eng {

namespace {
AudioBackend* Backend() { return AudioBackend::Current(); }
}  // namespace

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  AudioBackend* b = Backend();
  if (!b) return;
  if (voice_) b->SetVolume(voice_, volume_);
  // A shot started at scale 0.5 goes to 0.4 when the source volume becomes 0.8.
  for (auto& s : shots_) b->SetVolume(s.id, volume_ * s.scale);
}

void AudioSource::setPitch(float p) {
  pitch_ = p;
  // One-shots keep the pitch they started with.
  if (AudioBackend* b = Backend(); b && voice_) b->SetPitch(voice_, pitch_);
}

void AudioSource::Play() {
  AudioBackend* b = Backend();
  if (!b) return;
  // The old voice must end before its id is overwritten, or a loop would sound on with nothing
  // left to stop it.
  if (voice_) b->Stop(voice_);
  voice_ = clip ? b->Play(clip, volume_, pitch_, loop) : 0;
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
  if (VoiceId id = b->Play(c, volume_ * volumeScale, pitch_, false)) shots_.push_back({id, volumeScale});
}

void AudioSource::OnDisable() {
  AudioBackend* b = Backend();
  if (!b) return;
  Stop();
  for (auto& s : shots_) b->Stop(s.id);
  shots_.clear();
}

void AudioSource::OnDestroy() { OnDisable(); }

}  // namespace eng
