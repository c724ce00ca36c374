#pragma once
// The name of the settings file and of its keys. Renaming any of these forgets what
// every player has chosen, so they never change.
namespace kr {

class SaveConstData {
 public:
  static constexpr const char* FilePath = "setting";
  static constexpr const char* Key_LanguageState = "LanguageState";
  static constexpr const char* Key_BGMState = "BGMState";
  static constexpr const char* Key_AudioFXState = "AudioFXState";
  static constexpr const char* Key_BGMVolume = "BGMVolume";
  static constexpr const char* Key_AudioFXVolume = "AudioFXVolume";
  static constexpr const char* Key_PlayTimer = "PlayTimer";

  SaveConstData() = delete;
};

}  // namespace kr
