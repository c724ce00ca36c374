#pragma once
// One dirt pile of a pile set: it shrinks away when scooped and grows back when
// the set heals. Only its height changes; the pile's art stands on its bottom edge.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace eng {
class Collider2D;
}

namespace kr {

class DirtSprite : public eng::Component {
  KR_COMPONENT(DirtSprite, eng::Component)
 public:
  // Tweens the vertical scale to 1 (true) or 0 (false) over kTweenSeconds; when the
  // tween completes, the pile's collider (if any) is enabled. A newer call replaces
  // a tween still running.
  void SetActive(bool active);

  // The pile's own collider, looked up on first use; may be absent.
  eng::Collider2D* collider2D();

  static constexpr float kTweenSeconds = 0.75f;

 private:
  eng::Ref<eng::Collider2D> c2d;
  eng::Tween tween_;
};

}  // namespace kr
