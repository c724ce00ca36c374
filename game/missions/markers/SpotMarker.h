#pragma once
// A spot to reach, seen without reading: a picture standing over the object (a flag
// at the spot, or an arrow pointing down at it) that bounces up and down in game
// time, so the eye finds it. The picture is the object's child "Picture", placed by
// this component; `bounce` 0 keeps it still.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Object;
}

namespace kr {

class SpotMarker : public eng::Component {
  KR_COMPONENT(SpotMarker, eng::Component)
 public:
  eng::Ref<eng::Object> picture;  // the child that moves
  float restHeight = 0;           // its lowest local y
  float bounce = 0.35f;           // how high it bounces above that (world units)
  float period = 0.9f;            // seconds per bounce

  float clock() const { return clock_; }
  // Per-frame step: the bounce (a hop that lands at the rest height each period).
  void Update() override;

 private:
  float clock_ = 0;
};

}  // namespace kr
