#pragma once
// The shared music player: one looping source. The clip and the switch are kept apart:
// while the music is off a new clip is only remembered, and turning it on starts the
// remembered clip. Its switch starts off in every new scene and is set by the
// settings store's load or save of "BGMState".
#include "engine/audio/AudioSource.h"
#include "game/core/Singleton.h"

namespace kr {

class BGM_Manager : public MonoSingleton<BGM_Manager> {
  KR_COMPONENT(BGM_Manager, MonoSingleton<BGM_Manager>)
 public:
  bool IsOn() const { return on; }
  // Off stops the music; on starts the held clip unless it already plays.
  void SetIsOn(bool value);

  // The music source (created on first use: looping, volume 1, stopped). The ending
  // of a building turns its volume down and the lobby turns it back up.
  eng::AudioSource* Audio();

  // The clip already held is never restarted, even when stopped.
  void Play(const eng::AudioClip& clip);
  // Forgets the clip and stops.
  void Stop();

 private:
  bool on = false;
  eng::Ref<eng::AudioSource> audio;
};

}  // namespace kr
