#include "game/ui/Panel_PopupInfo.h"

#include "game/localization/LocalizationManager.h"

namespace kr {

namespace {
const char* const kTitleKeys[] = {"UIText_Title_Setting", "UIText_Title_Language"};
}

void Panel_PopupInfo::SetBaseUI(int index) {
  page_ = index;
  if (eng::Text* t = txt_Title.get()) t->text = LocalizationManager::Instance()->Get(kTitleKeys[index]);
}

}  // namespace kr
