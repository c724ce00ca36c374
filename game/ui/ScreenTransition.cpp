#include "game/ui/ScreenTransition.h"

#include <utility>

namespace kr {

void ScreenTransition::PlayTransition(std::function<void()> onHalf) {
  if (onHalf) onTransitionHalf.push_back(std::move(onHalf));
  if (!img_white) return;
  // Coming in, or at the half-way point: the action waits there in line.
  if (phase == Phase::Idle || phase == Phase::FadingOut) FadeIn();
}

void ScreenTransition::FadeIn() {
  eng::Image* img = img_white.get();
  if (!img) return;
  fade.Kill();
  phase = Phase::FadingIn;
  img->raycastTarget = true;  // the screen is about to change: it takes no touches
  // From where the white is, at the speed of a whole fade-in.
  const float duration = 0.5f * eng::Clamp01(1.0f - img->color.a);
  fade = eng::tween::Fade(img, 1.0f, duration).OnComplete([r = eng::Ref<ScreenTransition>(this)] {
    if (ScreenTransition* t = r.get()) t->OnFadeInComplete();
  });
}

void ScreenTransition::OnFadeInComplete() {
  phase = Phase::HalfWay;
  // Actions asked for by an action run here too, under the same white.
  while (!onTransitionHalf.empty()) {
    auto half = std::move(onTransitionHalf.front());
    onTransitionHalf.pop_front();
    half();
  }
  eng::Image* img = img_white.get();
  if (!img) {
    phase = Phase::Idle;
    return;
  }
  phase = Phase::FadingOut;
  // The new screen is there under the thinning white: it takes the child's first
  // tap (the white held touches for the half second of its fade before).
  img->raycastTarget = false;
  fade = eng::tween::Fade(img, 0.0f, 0.5f).OnComplete([r = eng::Ref<ScreenTransition>(this)] {
    if (ScreenTransition* t = r.get()) t->phase = Phase::Idle;
  });
}

}  // namespace kr
