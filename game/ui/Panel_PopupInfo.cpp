#include "game/ui/Panel_PopupInfo.h"

namespace kr {

namespace {
// A page number the scene has no entry for leaves that part of the popup as it is.
template <class T>
const T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < int(v.size()) ? &v[std::size_t(i)] : nullptr;
}
}  // namespace

const std::array<std::string, 2>& Panel_PopupInfo::titlekeys() {
  static const std::array<std::string, 2> keys{"UIText_Title_Setting", "UIText_Title_Language"};
  return keys;
}

void Panel_PopupInfo::Open_Setting() {
  SetBaseUI(0);
  Open();
}

void Panel_PopupInfo::Open_Language() {
  SetBaseUI(1);
  Open();
}

void Panel_PopupInfo::SetBaseUI(int index) {
  if (const eng::Color* c = At(col_titles, index))
    if (eng::Shadow* s = shadow_title.get()) s->effectColor = *c;
  if (index >= 0 && index < int(titlekeys().size()))
    if (Localization_UIText* t = ltxt_Title.get()) t->SetKey(titlekeys()[std::size_t(index)]);
  if (const eng::Color* c = At(col_panels, index))
    if (eng::Image* img = img_panel.get()) img->color = *c;
  // All pages shut first, so the page left open last time lets go of its switches.
  for (auto& page : panelInners)
    if (PanelInner* p = page.get()) p->Close();
  if (const eng::Ref<PanelInner>* page = At(panelInners, index))
    if (PanelInner* p = page->get()) p->Open();
}

}  // namespace kr
