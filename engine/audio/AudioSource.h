#pragma once
// A sound player on a scene object: one clip of its own (looping or not) plus any
// number of overlapping one-shots. Stops with its object.
//
// Every source belongs to a group, the music or the effects (voices count as
// effects), and plays at its own volume times its group's level; a new level reaches
// the sounds already playing.
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace eng {

enum class AudioGroup { Effects, Music };

class AudioSource : public Component {
  KR_COMPONENT(AudioSource, Component)
 public:
  AudioSource();
  ~AudioSource() override;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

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

  AudioGroup group() const { return group_; }
  void setGroup(AudioGroup g);
  // 0 to 1; 1 until set (and again after a reset of the process's statics).
  static void SetGroupLevel(AudioGroup g, float level);
  static float GroupLevel(AudioGroup g);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // What the back end is given for a sound at `scale` of this source's volume.
  float Gain(float scale) const { return volume_ * scale * GroupLevel(group_); }
  // Hands the current gains to the voices that play.
  void ApplyGains();

  float volume_ = 1, pitch_ = 1;
  AudioGroup group_ = AudioGroup::Effects;
  VoiceId voice_ = 0;
  struct Shot {
    VoiceId id;
    float scale;
  };
  std::vector<Shot> shots_;
};

}  // namespace eng
