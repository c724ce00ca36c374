#pragma once
// The first scene: start-up settings, then the main scene after 3 seconds.
#include "engine/core/Component.h"

namespace kr {

class SplashScreen : public eng::Component {
  KR_COMPONENT(SplashScreen, eng::Component)
  KR_METHOD_TABLE()
 public:
  void Start() override;

 private:
  void LoadLobbyScene();
};

}  // namespace kr
