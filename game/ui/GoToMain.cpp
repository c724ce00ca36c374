/*
 * Shows and hides the control's canvas group, which is looked up on first use and then kept.
 */
#include "game/ui/GoToMain.h"

#include "engine/core/Object.h"

namespace kr {

eng::CanvasGroup* GoToMain::canvasGroup() {
  if (!canvasgroup) canvasgroup = GetComponent<eng::CanvasGroup>();
  return canvasgroup.get();
}
void GoToMain::Open() {
  if (auto* g = canvasGroup()) g->Show();
}
void GoToMain::Close() {
  if (auto* g = canvasGroup()) g->Hide();
}

}  // namespace kr
