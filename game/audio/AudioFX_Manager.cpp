/*
 * Plays effects and voice lines through two audio sources on its own object, each created on first
 * use, so a spoken line does not replace an effect. The switch is checked when a sound is
 * requested; turning it off leaves sounds already playing alone.
 */
#include "game/audio/AudioFX_Manager.h"

#include "engine/core/Object.h"
#include "engine/resources/Resources.h"
#include "game/audio/BGM_Manager.h"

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
  // PlayLoop shares this source and may have left it looping.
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
  eng::AudioSource* a = Audio();
  // The comparison keeps a caller from stopping a different clip that has since taken over the
  // source.
  if (a->clip == clip) a->Stop();
}

eng::AudioSource* AudioFX_Manager::VoiceAudio() {
  if (!voice) {
    eng::AudioSource* a = gameObject()->AddComponent<eng::AudioSource>();
    a->loop = false;
    a->playOnAwake = false;
    a->Stop();
    voice = a;
  }
  return voice.get();
}

void AudioFX_Manager::StopVoice() {
  // Reads the reference directly, so stopping does not create a source.
  if (eng::AudioSource* a = voice.get()) a->Stop();
}

eng::AudioClip AudioFX_Manager::PlayVoice(const std::string& path) {
  eng::AudioClip clip = eng::Resources::LoadAudioClip(path);
  if (clip && on) {
    eng::AudioSource* a = VoiceAudio();
    a->clip = clip;
    a->Play();
  }
  // The music dips under a line that is heard.
  if (clip && on)
    if (BGM_Manager* bgm = BGM_Manager::Instance()) bgm->Duck(clip->length());
  return clip;
}

}  // namespace kr
