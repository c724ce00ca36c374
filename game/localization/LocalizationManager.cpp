#include "game/localization/LocalizationManager.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "game/localization/CSVDatas_Localization.h"
#include "game/settings/SettingInfo.h"

namespace kr {

using eng::LanguageCode;

const std::map<LanguageCode, std::string>& LocalizationManager::languagenames() {
  static const std::map<LanguageCode, std::string> names = {
      {LanguageCode::Korean, "한글"},
      {LanguageCode::English, "English"},
      {LanguageCode::Indonesian, "Indonesian"},
  };
  return names;
}

LanguageCode LocalizationManager::CurLanguage() {
  if (!init) {
    curLanguage = SettingInfo::Instance()->Load_LanguageState();
    init = true;
  }
  return curLanguage;
}

void LocalizationManager::SetCurLanguage(LanguageCode value) {
  curLanguage = value;
  SendEvent();
  SettingInfo::Instance()->Save_LanguageState(curLanguage);
}

std::string LocalizationManager::Get(const std::string& key) {
  const CSVDatas_Localization::Row* row = CSVDatas_Localization::Find_key(key);
  if (!row) return {};
  // The column named after the language; a language without one, or a row too short
  // to reach it, reads English.
  const std::string* text = CSVDatas_Localization::Text(*row, eng::LanguageName(CurLanguage()));
  return text ? *text : row->English;
}

std::string LocalizationManager::GetLanguageName(LanguageCode language) const {
  if (auto it = languagenames().find(language); it != languagenames().end()) return it->second;
  // A language the table adds is named by its own "UIText_Language_<Name>" text, as
  // its switch on the language page shows it.
  const std::string name = eng::LanguageName(language);
  const auto& languages = CSVDatas_Localization::Languages();
  if (std::find(languages.begin(), languages.end(), name) == languages.end()) return {};
  const CSVDatas_Localization::Row* row = CSVDatas_Localization::Find_key("UIText_Language_" + name);
  const std::string* text = row ? CSVDatas_Localization::Text(*row, name) : nullptr;
  return text && !text->empty() ? *text : name;
}

std::string LocalizationManager::GetCurLanguageName() { return GetLanguageName(CurLanguage()); }

std::string LocalizationManager::VoiceFolder() {
  const std::string name = eng::LanguageName(CurLanguage());
  const auto& languages = CSVDatas_Localization::Languages();
  return std::find(languages.begin(), languages.end(), name) != languages.end() ? name : "English";
}

void LocalizationManager::SendEvent() {
  // Walk a list of our own: a receiver that registers a new label must not pull the
  // list out from under the walk. Such late registrations keep their place behind
  // the survivors.
  std::vector<eng::Ref<eng::Object>> walking;
  walking.swap(eventTargets);
  std::vector<eng::Ref<eng::Object>> kept;
  kept.reserve(walking.size());
  for (const eng::Ref<eng::Object>& target : walking) {
    eng::Object* o = target.get();
    // Objects that are gone drop off the list here.
    if (!o) continue;
    kept.push_back(target);
    o->SendMessage("OnChangeLanguage");
  }
  // If A, a vanished B and C were registered, and C adds D during the walk, the list becomes A, C,
  // D. D gets no message this time.
  kept.insert(kept.end(), eventTargets.begin(), eventTargets.end());
  eventTargets = std::move(kept);
}

}  // namespace kr
