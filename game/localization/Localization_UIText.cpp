/*
 * Fills a text label from the localization table, both on a language broadcast and when its key is
 * replaced.
 */
#include "game/localization/Localization_UIText.h"

#include "engine/core/Object.h"
#include "game/localization/LocalizationManager.h"

namespace kr {

eng::Text* Localization_UIText::UIText() {
  // Looked up again while the reference is empty, so a label added later is still found.
  if (!txt) txt = GetComponent<eng::Text>();
  return txt.get();
}

void Localization_UIText::OnChangeLanguage() {
  eng::Text* label = UIText();
  if (!label) return;
  label->text = key.empty() ? std::string() : LocalizationManager::Instance()->Get(key);
}

void Localization_UIText::SetKey(std::string newKey) {
  key = std::move(newKey);
  OnChangeLanguage();
}

}  // namespace kr
