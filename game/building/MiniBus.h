#pragma once
// A mini-bus of the finished site: each delivery cycle drives it off the site and
// back, and every leave move that completes loads one new item onto it. A pressed
// item sends its bus off for the next one (the named message Gen_DragItem).
//
// When the site is switched off the bus ends its cycle: its moves stop, it parks at
// its stop and the items still waiting on it go, so nothing drives or arrives while
// the child is elsewhere and the next visit starts from an empty, parked bus.
#include <vector>

#include "engine/core/Template.h"
#include "engine/render/WorldRenderer.h"
#include "engine/tween/Tween.h"

namespace kr {

class MiniBus : public eng::Component {
  KR_COMPONENT(MiniBus, eng::Component)
  KR_METHOD_TABLE()
 public:
  // Scene wiring.
  eng::Template template_dragitem;
  eng::Ref<eng::Object> tf_itemroot;  // the loading place, a child of the bus
  float pos_leave = 0;                // local x when it has left the site
  float pos_appear = 0;               // local x at its stop
  eng::Ref<eng::Camera> cam;

  static constexpr float kMoveSeconds = 1.5f;

  void Gen_DragItem();
  void Remove_DragItem();
  void OnDisable() override;

 private:
  void TweenComplete_Leave();
  void CreateDragItem();
  std::vector<eng::Tween> moves_;
};

}  // namespace kr
