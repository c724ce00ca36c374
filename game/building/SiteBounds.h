#pragma once
// Keeps the building site's side walls at the camera's left and right edges and its
// lid just above the top edge, whatever the shape of the screen, so a flung toy
// stays in view. The walls are thick boxes whose inner faces sit on the edges.
// Playable() is the box a toy's pivot is kept in (DragItem): between the walls, on
// or above the floor, below the lid.
#include "engine/render/WorldRenderer.h"

namespace kr {

class SiteBounds : public eng::Component {
  KR_COMPONENT(SiteBounds, eng::Component)
 public:
  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::Object> wallLeft, wallRight, lid, floor;
  float thickness = 2;  // the walls' and the lid's, as built

  // The world box between the walls, from the floor's top to the lid, as now placed.
  eng::Rect Playable() const;

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  void Place();
};

}  // namespace kr
