/*
 * All effects share one audio source, made on first request. Play and PlayLoop take over its
 * single clip, while PlayOneShot leaves that clip alone. The switch gates new requests and does
 * not touch what already sounds.
 */
#include "game/audio/AudioFX_Manager.h"

#include "engine/core/Object.h"
#include "engine/resources/Resources.h"

namespace kr {

eng::AudioSource* AudioFX_Manager::Audio() {
  if (!audio) {
    eng::AudioSource* a = gameObject()->AddComponent<eng::AudioSource>();
    a->loop = false;
    a->playOnAwake = false;
    a->Stop();
    audio = a;
  }
  return audio.get();
}

void AudioFX_Manager::PlayOneShot(const eng::AudioClip& clip) {
  if (!on || !clip) return;
  Audio()->PlayOneShot(clip);
}

void AudioFX_Manager::Play(const eng::AudioClip& clip) {
  if (!on) return;
  eng::AudioSource* a = Audio();
  if (a->clip == clip && a->isPlaying()) return;
  a->clip = clip;
  a->loop = false;
  a->Play();
}

void AudioFX_Manager::PlayLoop(const eng::AudioClip& clip) {
  if (!on) return;
  eng::AudioSource* a = Audio();
  a->clip = clip;
  a->loop = true;
  a->Play();
}

void AudioFX_Manager::Stop(const eng::AudioClip& clip) {
  // A caller can stop only its own sound: once another clip has taken the source, that one plays
  // on.
  eng::AudioSource* a = Audio();
  if (a->clip == clip) a->Stop();
}

void AudioFX_Manager::PlayVoice(const std::string& path) {
  if (eng::AudioClip clip = eng::Resources::LoadAudioClip(path)) PlayOneShot(clip);
}

}  // namespace kr
