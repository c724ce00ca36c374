#pragma once
// The white full-screen fade; screen changes happen at its half-way point, under full
// white: 0.5 s in, the half-way actions, 0.5 s out. One transition runs at a time and
// the overlay's opacity has one tween at a time. A request while one runs joins it:
// asked while the white comes in (or by a half-way action), its action waits its turn
// at the same half-way point; asked while the white goes, the overlay turns back from
// its current opacity to full white, at the same speed, and runs it there. Every
// action runs once, in the order asked.
#include <deque>
#include <functional>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace kr {

class ScreenTransition : public eng::Component {
  KR_COMPONENT(ScreenTransition, eng::Component)
 public:
  eng::Ref<eng::Image> img_white;
  void PlayTransition(std::function<void()> onHalf);
  bool isRunning() const { return phase != Phase::Idle; }
  // The screen is going white for a change that has not yet shown (once the white
  // goes again, the new screen is what the child sees).
  bool changing() const { return phase == Phase::FadingIn || phase == Phase::HalfWay; }

 private:
  enum class Phase { Idle, FadingIn, HalfWay, FadingOut };
  void FadeIn();
  void OnFadeInComplete();
  std::deque<std::function<void()>> onTransitionHalf;  // half-way actions still to run
  Phase phase = Phase::Idle;
  eng::Tween fade;
};

}  // namespace kr
