/*
 * Turns a text key into the current language's wording and tells registered objects when that
 * language changes. Get finds the row in the text table and picks a column by CurLanguage, which
 * reads the saved setting the first time it is asked. A change is announced by the message
 * OnChangeLanguage and then saved.
 */
#include "game/localization/LocalizationManager.h"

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

// An unknown key gives an empty string. English also serves any language without a case of its
// own.
std::string LocalizationManager::Get(const std::string& key) {
  const CSVDatas_Localization::Row* row = CSVDatas_Localization::Find_key(key);
  if (!row) return {};
  switch (CurLanguage()) {
    case LanguageCode::Indonesian: return row->Indonesian;
    case LanguageCode::Korean: return row->Korean;
    default: return row->English;
  }
}

std::string LocalizationManager::GetLanguageName(LanguageCode language) const {
  auto it = languagenames().find(language);
  return it == languagenames().end() ? std::string() : it->second;
}

std::string LocalizationManager::GetCurLanguageName() { return GetLanguageName(CurLanguage()); }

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
