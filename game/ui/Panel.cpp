/*
 * Shows and hides panels and keeps the shared list of open ones in opening order. Open appends
 * unless AddOpenPanels is off, Close removes, and CloseLastPanel closes the entry at the end. They
 * reach the list through OpenList, which first drops dead references.
 */
#include "game/ui/Panel.h"

#include <algorithm>

#include "engine/runtime/Engine.h"

namespace kr {

std::vector<eng::Ref<Panel>>& Panel::OpenList() {
  static std::vector<eng::Ref<Panel>>* list = [] {
    // Never deleted, so the pointer held by the reset callback stays valid; a reset empties the
    // vector but keeps it.
    auto* l = new std::vector<eng::Ref<Panel>>();
    eng::RegisterStaticReset([l] { l->clear(); });
    return l;
  }();
  // Destroyed panels read as absent: they drop out here, before anyone looks.
  std::erase_if(*list, [](const eng::Ref<Panel>& r) { return !r; });
  return *list;
}

std::vector<Panel*> Panel::openPanels() {
  std::vector<Panel*> live;
  for (const auto& r : OpenList()) live.push_back(r.get());
  return live;
}

void Panel::CloseLastPanel() {
  auto& list = OpenList();
  if (!list.empty())
    if (Panel* p = list.back().get()) p->Close();
}

eng::CanvasGroup* Panel::canvasGroup() {
  if (!canvasgroup) canvasgroup = GetComponent<eng::CanvasGroup>();
  return canvasgroup.get();
}

void Panel::Open() {
  eng::CanvasGroup* g = canvasGroup();
  if (!g) return;
  if (g->alpha == 1.0f) return;  // already open: not registered twice
  g->Show();
  if (AddOpenPanels) OpenList().push_back(this);
}

// A panel that is not on the list, such as one with AddOpenPanels off, is hidden just the same.
void Panel::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
  auto& list = OpenList();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

}  // namespace kr
