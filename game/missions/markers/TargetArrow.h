#pragma once
// Points the way to a goal that is off the screen: while the running objective's
// goal (the mission camera's focus) lies outside the view, the arrow picture stands
// just inside the screen edge on the line from the view's middle to the goal,
// pointing at it and bouncing towards it; with the goal in view it is hidden.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class CameraFollow;
class Object;
}  // namespace eng

namespace kr {

class TargetArrow : public eng::Component {
  KR_COMPONENT(TargetArrow, eng::Component)
 public:
  eng::Ref<eng::CameraFollow> follow;
  eng::Ref<eng::Object> picture;  // drawn pointing down (-y); its pivot is its tip
  float inset = 1.4f;             // world units from the screen edge to the tip
  float bounce = 0.35f;
  float period = 0.8f;

  bool showing() const { return showing_; }
  // Late step, after the camera has moved: place or hide the arrow.
  void LateUpdate() override;

 private:
  bool showing_ = false;
  float clock_ = 0;
};

}  // namespace kr
