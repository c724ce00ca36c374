#pragma once
// A sound player on a scene object: one clip of its own (looping or not) plus any
// number of overlapping one-shots. Stops with its object.
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
  KR_COMPONENT(AudioSource, Component)
 public:
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = true;

  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);

  void Play();   // (re)starts the source's own clip from the beginning
  void Stop();   // stops the own clip; one-shots ring out
  bool isPlaying() const;
  void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float volume_ = 1, pitch_ = 1;
  VoiceId voice_ = 0;
  struct Shot {
    VoiceId id;
    float scale;
  };
  std::vector<Shot> shots_;
};

}  // namespace eng
