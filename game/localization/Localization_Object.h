#pragma once
// The base of everything whose look follows the language. Its creation step registers
// the object for the language broadcast and shows the current language at once.
#include <string>

#include "engine/core/Component.h"

namespace kr {

class Localization_Object : public eng::Component {
  KR_COMPONENT(Localization_Object, eng::Component)
  KR_METHOD_TABLE()
 public:
  std::string key;  // the text key, set by the scene

  void Awake() override;
  // The named message of the broadcast; the base shows nothing.
  virtual void OnChangeLanguage() {}
};

}  // namespace kr
