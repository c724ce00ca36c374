#include "game/ui/ButtonFX.h"

#include "game/audio/AudioFX_Manager.h"

namespace kr {

void ButtonFX::ScaleTo(float to) {
  // A quick tap lets go before the shrink is over: the grow starts from wherever the
  // shrink got to, and the shrink must not keep pulling the other way.
  scaling.Kill();
  scaling = eng::tween::Scale(gameObject(), to, kDuration);
}

void ButtonFX::OnPointerDown(const eng::PointerEvent&) {
  if (tween) ScaleTo(kPressedScale);
}

void ButtonFX::OnPointerUp(const eng::PointerEvent&) {
  if (tween) ScaleTo(1.0f);
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(audioclip);
}

}  // namespace kr
