#pragma once
// The player's lasting choices: music on/off, effects on/off, the language and the
// levels of the music and of the effects, kept in the settings file "setting" of the
// persistent data folder.
//
// A load of a switch also pushes it into its audio manager (that is how the managers
// learn the stored choice); a save writes first, then pushes. The language is only
// read and written. A level is a step from 1 to kVolumeSteps (the loudest, and the
// default); a load or save of one also sets its sound group's level. A stored step
// out of range reads as the nearest step. Nothing is written until the first save. An absent file or key
// gives the default (switches on, language of the device); so does a stored value of
// another type, or a file that cannot be read (the save file sets it aside).
#include "engine/platform/Language.h"
#include "game/core/Singleton.h"

namespace kr {

class SettingInfo : public Singleton<SettingInfo> {
 public:
  static constexpr const char* kTypeName = "SettingInfo";

  void Save_BGMState(bool state);
  bool Load_BGMState();
  void Save_AudioFXState(bool state);
  bool Load_AudioFXState();
  void Save_LanguageState(eng::LanguageCode state);
  eng::LanguageCode Load_LanguageState();

  static constexpr int kVolumeSteps = 4;
  // The level each step plays at, 0 to 1.
  static float VolumeLevel(int step);
  void Save_BGMVolume(int step);
  int Load_BGMVolume();
  void Save_AudioFXVolume(int step);
  int Load_AudioFXVolume();

 protected:
  SettingInfo() = default;

 private:
  friend class kr::Singleton<SettingInfo>;
};

}  // namespace kr
