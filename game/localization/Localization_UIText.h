#pragma once
// A text label showing the text of one key in the current language.
#include <string>

#include "engine/ui/Ui.h"
#include "game/localization/Localization_Object.h"

namespace kr {

class Localization_UIText : public Localization_Object {
  KR_COMPONENT(Localization_UIText, Localization_Object)
 public:
  // Without a label on the object: nothing. An empty key shows the empty string.
  void OnChangeLanguage() override;
  // Retitles at once, without a broadcast.
  void SetKey(std::string newKey);

  eng::Text* UIText();

 private:
  eng::Ref<eng::Text> txt;
};

}  // namespace kr
