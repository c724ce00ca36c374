/*
 * Holds the looping music source and eases a volume dip under spoken lines. Duck only extends a
 * deadline; Update moves the factor towards its target each frame and writes base times factor to
 * the source.
 */
#include "game/audio/BGM_Manager.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/runtime/Engine.h"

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

void BGM_Manager::Duck(double seconds) {
  // The later deadline wins: a 5 s line at time 10 sets 15, and a 1 s line at time 12 leaves it
  // there.
  duckUntil_ = std::max(duckUntil_, eng::Time::time() + seconds);
}

void BGM_Manager::Update() {
  eng::AudioSource* a = audio.get();
  if (!a) return;
  // A volume set by someone else since the last frame is the new base.
  if (a->volume() != written_) base_ = a->volume();
  const bool under = eng::Time::time() < duckUntil_;
  const float target = under ? kDuckLevel : 1.0f;
  const float span = under ? kDuckInSeconds : kDuckOutSeconds;
  // Covers the full dip in `span` seconds: at 0.02 s a frame, easing in takes about 0.0645 a step,
  // so ten frames.
  const float stepBy = (1.0f - kDuckLevel) * eng::Time::deltaTime() / span;
  duck_ = duck_ < target ? std::min(target, duck_ + stepBy) : std::max(target, duck_ - stepBy);
  written_ = base_ * duck_;
  if (a->volume() != written_) a->setVolume(written_);
}

void BGM_Manager::Stop() {
  eng::AudioSource* a = Audio();
  a->clip = nullptr;
  a->Stop();
}

}  // namespace kr
