#include "game/audio/BGM_Manager.h"

#include "engine/core/Object.h"

namespace kr {

eng::AudioSource* BGM_Manager::Audio() {
  if (!audio) {
    eng::AudioSource* a = gameObject()->AddComponent<eng::AudioSource>();
    a->loop = true;
    a->playOnAwake = false;
    a->setGroup(eng::AudioGroup::Music);
    a->setVolume(1.0f);
    a->Stop();
    audio = a;
  }
  return audio.get();
}

void BGM_Manager::SetIsOn(bool value) {
  on = value;
  eng::AudioSource* a = Audio();
  if (!on) a->Stop();
  else if (!a->isPlaying()) a->Play();
}

void BGM_Manager::Play(const eng::AudioClip& clip) {
  eng::AudioSource* a = Audio();
  // The same clip again never restarts the music, even when it is stopped.
  if (a->clip == clip) return;
  a->clip = clip;
  if (on) {
    a->Stop();
    a->Play();
  }
}

void BGM_Manager::Stop() {
  eng::AudioSource* a = Audio();
  a->clip = nullptr;
  a->Stop();
}

}  // namespace kr
