#pragma once
// The shared effect player: one-shots, voice lines and the odd looping effect, all
// silenced by the effects switch. Its switch starts off in every new scene and is set
// by the settings store's load or save of "AudioFXState".
#include <string>

#include "engine/audio/AudioSource.h"
#include "game/core/Singleton.h"

namespace kr {

class AudioFX_Manager : public MonoSingleton<AudioFX_Manager> {
  KR_COMPONENT(AudioFX_Manager, MonoSingleton<AudioFX_Manager>)
 public:
  bool IsOn() const { return on; }
  void SetIsOn(bool value) { on = value; }

  // Overlaps whatever already plays; nothing when off or without a clip.
  void PlayOneShot(const eng::AudioClip& clip);
  // Plays `clip` once as the source's own clip; a request for the clip already
  // playing does not restart it.
  void Play(const eng::AudioClip& clip);
  // Plays `clip` looping as the source's own clip, restarting it when it already plays.
  void PlayLoop(const eng::AudioClip& clip);
  // Stops the source when `clip` is its clip, whatever the switch says.
  void Stop(const eng::AudioClip& clip);
  // The recording at a resource path, on the voice source of its own: a new line
  // takes over from the one still speaking; a path without a clip plays nothing.
  // Returns the clip (null without one).
  eng::AudioClip PlayVoice(const std::string& path);
  // Silences the line that speaks (a screen the child has left says nothing more).
  void StopVoice();

 private:
  eng::AudioSource* Audio();
  eng::AudioSource* VoiceAudio();
  eng::Ref<eng::AudioSource> voice;

  bool on = false;
  eng::Ref<eng::AudioSource> audio;
};

}  // namespace kr
