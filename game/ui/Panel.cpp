#include "game/ui/Panel.h"

#include <algorithm>

#include "engine/runtime/Engine.h"

namespace kr {

std::vector<Panel*>& Panel::openPanels() {
  static std::vector<Panel*>* list = [] {
    auto* l = new std::vector<Panel*>();
    eng::RegisterStaticReset([l] { l->clear(); });
    return l;
  }();
  return *list;
}

void Panel::CloseLastPanel() {
  auto& list = openPanels();
  if (!list.empty()) list.back()->Close();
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
  if (AddOpenPanels) openPanels().push_back(this);
}

void Panel::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
  auto& list = openPanels();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

void Panel::OnDestroy() {
  auto& list = openPanels();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace kr
