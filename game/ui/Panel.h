#pragma once
// A panel of the interface: always in the scene, shown and hidden through its UI
// group. Opened panels go on one shared list so the back key can close the panel
// opened last.
#include <vector>

#include "engine/ui/Ui.h"

namespace kr {

class Panel : public eng::Component {
  KR_COMPONENT(Panel, eng::Component)
 public:
  // Open panels in the order they were opened. Shared by every panel.
  static std::vector<Panel*>& openPanels();
  static void CloseLastPanel();

  bool AddOpenPanels = true;

  virtual void Open();
  virtual void Close();
  eng::CanvasGroup* canvasGroup();
  bool isOpen() { return canvasGroup() && canvasGroup()->alpha == 1.0f; }

  void OnDestroy() override;

 private:
  eng::Ref<eng::CanvasGroup> canvasgroup;
};

}  // namespace kr
