#pragma once
// Keeps the scene's camera on a target, smoothly, and inside a world rectangle so
// nothing outside the level shows, whatever the screen's aspect.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {


class CameraFollow : public Component {
  KR_COMPONENT(CameraFollow, Component)
 public:
  // The object followed (its transform's world position); absent: the camera stays.
  Ref<Object> target;
  Vec2 offset{0, 1.5f};
  // World rectangle the view stays inside (min corner, max corner).
  Vec2 boundsMin{-20, -8};
  Vec2 boundsMax{20, 12};
  // Seconds to close most of the gap to the target.
  float smoothTime = 0.35f;

  void SetTarget(Object* o) { target = o; }
  // Puts the camera on the target at once (a level's first frame).
  void Snap();
  void LateUpdate() override;
};

}  // namespace eng
