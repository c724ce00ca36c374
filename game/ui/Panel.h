#pragma once
// A panel of the interface: always in the scene, shown and hidden through its UI
// group. Opened panels go on one shared list so the back key can close the panel
// opened last. The list holds references that know when their panel died, so a
// destroyed panel leaves it whether or not its object was ever active (a panel that
// never woke gets no destruction step).
#include <vector>

#include "engine/ui/Ui.h"

namespace kr {

class Panel : public eng::Component {
  KR_COMPONENT(Panel, eng::Component)
 public:
  // The live open panels in the order they were opened. Shared by every panel.
  static std::vector<Panel*> openPanels();
  static void CloseLastPanel();

  bool AddOpenPanels = true;

  virtual void Open();
  virtual void Close();
  eng::CanvasGroup* canvasGroup();
  bool isOpen() { return canvasGroup() && canvasGroup()->alpha == 1.0f; }

 private:
  static std::vector<eng::Ref<Panel>>& OpenList();
  eng::Ref<eng::CanvasGroup> canvasgroup;
};

}  // namespace kr
