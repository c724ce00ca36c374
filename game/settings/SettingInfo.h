#pragma once
// The player's three lasting choices: music on/off, effects on/off and the language,
// kept in the settings file "setting" of the persistent data folder.
//
// A load of a switch also pushes it into its audio manager (that is how the managers
// learn the stored choice); a save writes first, then pushes. The language is only
// read and written. Nothing is written until the first save. An absent file or key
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

 protected:
  SettingInfo() = default;

 private:
  friend class kr::Singleton<SettingInfo>;
};

}  // namespace kr
