#pragma once
// The lobby's popup with its settings page and its language page.
#include <string>

#include "game/ui/Panel.h"

namespace kr {

class Panel_PopupInfo : public Panel {
  KR_COMPONENT(Panel_PopupInfo, Panel)
 public:
  eng::Ref<eng::Text> txt_Title;
  void Open_Setting() { SetBaseUI(0); Open(); }
  void Open_Language() { SetBaseUI(1); Open(); }
  int page() const { return page_; }

 private:
  void SetBaseUI(int index);
  int page_ = 0;
};

}  // namespace kr
