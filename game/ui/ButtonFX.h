#pragma once
// The press feel of a button: it shrinks while held and clicks when let go. The
// button's own action is left alone; this only adds the feel.
#include "engine/audio/AudioClip.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/PointerHandler.h"

namespace kr {

class ButtonFX : public eng::Component, public eng::PointerHandler {
  KR_COMPONENT(ButtonFX, eng::Component)
 public:
  static constexpr float kPressedScale = 0.85f;
  static constexpr float kDuration = 0.25f;

  bool tween = true;        // false: the button keeps its size and only clicks
  eng::AudioClip audioclip;  // the click; none plays nothing

  // Pressed on the button.
  void OnPointerDown(const eng::PointerEvent&) override;
  // Released after a press on the button, wherever the finger is by then.
  void OnPointerUp(const eng::PointerEvent&) override;

 private:
  void ScaleTo(float to);
  eng::Tween scaling;
};

}  // namespace kr
