#pragma once
// Keeps the building site's side walls at the camera's left and right edges and its
// lid just above the top edge, whatever the shape of the screen, so a flung toy
// stays in view. The walls are thick boxes whose inner faces sit on the edges.
// Playable() is the box a toy's pivot is kept in (DragItem): between the walls, on
// or above the floor, below the lid. Under a control drawn over the site (the finish
// control) stands a block as big as the control, so no toy flung or dragged there
// comes to rest hidden behind it.
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Ui.h"

namespace kr {

class SiteBounds : public eng::Component {
  KR_COMPONENT(SiteBounds, eng::Component)
 public:
  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::Object> wallLeft, wallRight, lid, floor;
  eng::Ref<eng::RectTransform> keepClearOf;  // the control toys stay out from under
  eng::Ref<eng::Object> keepOut;             // the block under it: a box collider on its own
  float thickness = 2;  // the walls' and the lid's, as built

  // The world box between the walls, from the floor's top to the lid, as now placed.
  eng::Rect Playable() const;
  // The world box of the block under the control (empty without one).
  eng::Rect KeepOut() const;
  // Where a toy `size` big with its pivot (its bottom middle) at `p` clears the block:
  // `p` itself when it does already, else the nearer of the places just left of the
  // block and on top of it.
  eng::Vec2 OutOfKeepOut(eng::Vec2 p, eng::Vec2 size) const;

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  void Place();
};

}  // namespace kr
