#include "game/settings/SettingInfo.h"

#include <algorithm>
#include <array>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/savefile/SaveFile.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "game/settings/SaveConstData.h"

namespace kr {

namespace {
// Opened per call, in the data folder of the running engine: the store keeps nothing
// of its own, so it always agrees with the file (and follows a restarted engine).
eng::SaveFile File() { return eng::SaveFile(eng::Engine::Get().dataDir(), SaveConstData::FilePath); }

// A switch reads as on until the player has turned it off; a value of another type
// under the key reads as on too (the save file hands back our default).
bool LoadSwitch(const char* key) {
  eng::SaveFile f = File();
  bool value = true;
  if (f.FileExists() && f.KeyExists(key)) value = f.GetBool(key, true);
  return value;
}

int LoadStep(const char* key) {
  eng::SaveFile f = File();
  int32_t step = SettingInfo::kVolumeSteps;
  if (f.FileExists() && f.KeyExists(key)) step = f.GetInt(key, step);
  return std::clamp(int(step), 1, SettingInfo::kVolumeSteps);
}

void PushLevel(eng::AudioGroup group, int step) { eng::AudioSource::SetGroupLevel(group, SettingInfo::VolumeLevel(step)); }

// The managers live in the scene and may be gone while the game quits.
void PushBGM(bool on) {
  if (BGM_Manager* m = BGM_Manager::Instance()) m->SetIsOn(on);
}
void PushAudioFX(bool on) {
  if (AudioFX_Manager* m = AudioFX_Manager::Instance()) m->SetIsOn(on);
}
}  // namespace

void SettingInfo::Save_BGMState(bool state) {
  File().SetBool(SaveConstData::Key_BGMState, state);
  PushBGM(state);
}

bool SettingInfo::Load_BGMState() {
  bool value = LoadSwitch(SaveConstData::Key_BGMState);
  PushBGM(value);
  return value;
}

void SettingInfo::Save_AudioFXState(bool state) {
  File().SetBool(SaveConstData::Key_AudioFXState, state);
  PushAudioFX(state);
}

bool SettingInfo::Load_AudioFXState() {
  bool value = LoadSwitch(SaveConstData::Key_AudioFXState);
  PushAudioFX(value);
  return value;
}

void SettingInfo::Save_LanguageState(eng::LanguageCode state) {
  File().SetInt(SaveConstData::Key_LanguageState, static_cast<int32_t>(state));
}

eng::LanguageCode SettingInfo::Load_LanguageState() {
  eng::SaveFile f = File();
  const char* k = SaveConstData::Key_LanguageState;
  // The device language is asked now, not remembered: until the player picks one, a
  // change of the device language between runs is followed.
  if (f.FileExists() && f.KeyExists(k)) return eng::LanguageCode(f.GetInt(k, int32_t(eng::DeviceLanguage())));
  return eng::DeviceLanguage();
}

float SettingInfo::VolumeLevel(int step) {
  // Loudness is heard roughly by ratio, so the quiet steps lie closer together.
  static constexpr std::array<float, kVolumeSteps> levels{0.15f, 0.35f, 0.65f, 1.0f};
  return levels[std::size_t(std::clamp(step, 1, kVolumeSteps) - 1)];
}

void SettingInfo::Save_BGMVolume(int step) {
  step = std::clamp(step, 1, kVolumeSteps);
  File().SetInt(SaveConstData::Key_BGMVolume, step);
  PushLevel(eng::AudioGroup::Music, step);
}

int SettingInfo::Load_BGMVolume() {
  const int step = LoadStep(SaveConstData::Key_BGMVolume);
  PushLevel(eng::AudioGroup::Music, step);
  return step;
}

void SettingInfo::Save_AudioFXVolume(int step) {
  step = std::clamp(step, 1, kVolumeSteps);
  File().SetInt(SaveConstData::Key_AudioFXVolume, step);
  PushLevel(eng::AudioGroup::Effects, step);
}

int SettingInfo::Load_AudioFXVolume() {
  const int step = LoadStep(SaveConstData::Key_AudioFXVolume);
  PushLevel(eng::AudioGroup::Effects, step);
  return step;
}

}  // namespace kr
