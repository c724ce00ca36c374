#pragma once
// The shared music player: one looping source. The clip and the switch are kept apart:
// while the music is off a new clip is only remembered, and turning it on starts the
// remembered clip. Its switch starts off in every new scene and is set by the
// settings store's load or save of "BGMState".
//
// Under every spoken line the music dips by kDuckDecibels (eased down in
// kDuckInSeconds, back up in kDuckOutSeconds after the line), so a line is always
// heard clearly over it. The dip scales whatever volume others give the source.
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

  // A line of `seconds` starts now: the music dips under it.
  void Duck(double seconds);
  // The dip's factor now (1: none, down to kDuckLevel).
  float duck() const { return duck_; }
  static constexpr float kDuckDecibels = -9.0f;
  static constexpr float kDuckLevel = 0.3548f;  // -9 dB as a factor
  static constexpr float kDuckInSeconds = 0.2f;
  static constexpr float kDuckOutSeconds = 0.6f;
  // Per-frame step: eases the dip and hands it to the source.
  void Update() override;

 private:
  bool on = false;
  eng::Ref<eng::AudioSource> audio;
  double duckUntil_ = -1;
  float duck_ = 1;
  float base_ = 1;     // the volume others gave the source, before the dip
  float written_ = 1;  // what this manager last wrote (to tell their changes)
};

}  // namespace kr
