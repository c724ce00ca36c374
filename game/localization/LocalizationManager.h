#pragma once
// The current language, texts by key in that language, and the broadcast that tells
// every registered label when the language changes.
//
// Nothing picks a language at start-up: the first read takes the stored choice or the
// device language. A language reads its own column of the text table (Korean,
// Indonesian and any the table's header adds); every other language reads English.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Language.h"
#include "game/core/Singleton.h"

namespace eng {
class Object;
}

namespace kr {

class LocalizationManager : public Singleton<LocalizationManager> {
 public:
  static constexpr const char* kTypeName = "LocalizationManager";

  eng::LanguageCode CurLanguage();
  // Relabels every registered object ("OnChangeLanguage"), then stores the choice.
  void SetCurLanguage(eng::LanguageCode value);

  // The text of `key` in the current language; empty for a key the table lacks.
  std::string Get(const std::string& key);
  // "한글", "English", "Indonesian", a language the table adds by its own name for
  // itself; empty for a language without texts.
  std::string GetLanguageName(eng::LanguageCode language) const;
  std::string GetCurLanguageName();
  // The folder of the voices that go with the text shown: the current language's
  // when the text table has a column for it, else English (whose text shows then).
  std::string VoiceFolder();

  // Objects receiving the broadcast, in registration order; a destroyed one reads
  // absent and is dropped by the next broadcast.
  std::vector<eng::Ref<eng::Object>> eventTargets;

  static const std::map<eng::LanguageCode, std::string>& languagenames();

 protected:
  LocalizationManager() = default;

 private:
  friend class kr::Singleton<LocalizationManager>;
  void SendEvent();

  eng::LanguageCode curLanguage = eng::LanguageCode::English;
  bool init = false;
};

}  // namespace kr
