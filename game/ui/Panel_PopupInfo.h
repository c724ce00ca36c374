#pragma once
// The lobby's popup with two pages, 0 settings and 1 language. Each page brings its
// own title, title-shadow colour and board colour; the per-page arrays are indexed by
// the page number.
#include <array>
#include <string>
#include <vector>

#include "game/localization/Localization_UIText.h"
#include "game/ui/Panel.h"
#include "game/ui/PanelInner.h"

namespace kr {

class Panel_PopupInfo : public Panel {
  KR_COMPONENT(Panel_PopupInfo, Panel)
 public:
  eng::Ref<eng::Shadow> shadow_title;
  eng::Ref<Localization_UIText> ltxt_Title;
  std::vector<eng::Color> col_titles;
  eng::Ref<eng::Image> img_panel;
  std::vector<eng::Color> col_panels;
  std::vector<eng::Ref<PanelInner>> panelInners;  // 0: PInner_Setting, 1: PInner_Language

  // The lobby's settings and language controls. Asked while the popup is already
  // open, they only switch the page.
  void Open_Setting();
  void Open_Language();

 private:
  static const std::array<std::string, 2>& titlekeys();
  // Dresses the popup for page `index`: title, colours, and that page alone shown.
  void SetBaseUI(int index);
};

}  // namespace kr
