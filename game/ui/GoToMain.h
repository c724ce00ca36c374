#pragma once
// The group holding the home control: visible on every screen but the lobby.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Ui.h"

namespace kr {

class GoToMain : public eng::Component {
  KR_COMPONENT(GoToMain, eng::Component)
 public:
  eng::CanvasGroup* canvasGroup();
  void Open();
  void Close();

 private:
  eng::Ref<eng::CanvasGroup> canvasgroup;
};

}  // namespace kr
