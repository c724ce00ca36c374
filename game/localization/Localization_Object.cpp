/*
 * Adds each object to the language broadcast list as it awakes, then calls its handler once for
 * the current language.
 */
#include "game/localization/Localization_Object.h"

#include "game/localization/LocalizationManager.h"

namespace kr {

KR_METHODS(Localization_Object, KR_BIND(Localization_Object, OnChangeLanguage))

void Localization_Object::Awake() {
  LocalizationManager::Instance()->eventTargets.push_back(gameObject());
  OnChangeLanguage();
}

}  // namespace kr
