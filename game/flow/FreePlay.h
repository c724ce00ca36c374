#pragma once
// Free play: the playground reached from the lobby, with no goal and no end. It
// comes in out of the white of the lobby's fade; its home control and the back key
// lead back to the lobby through the same white (nothing is lost there, so nothing is
// asked). The stored switches and levels apply, and a music clip plays as in the lobby.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace kr {

class Panel_Rest;

class FreePlay : public eng::Component {
  KR_COMPONENT(FreePlay, eng::Component)
 public:
  static constexpr const char* kScene = "FreePlay";
  static constexpr float kFadeSeconds = 0.5f;

  // Scene wiring.
  eng::Ref<eng::Image> img_white;
  eng::Ref<Panel_Rest> panel_rest;

  void Start() override;
  // The back key, unless a panel is open (the back key closes that first) or the
  // game rests (only the gate leaves the night screen).
  void Update() override;
  void OnClick_GoToHome();
  // The play timer ran out: every vehicle stops where it is and the music goes quiet.
  void Park();
  bool leaving() const { return leaving_; }

 private:
  bool leaving_ = false;
  eng::Tween fade;
};

}  // namespace kr
