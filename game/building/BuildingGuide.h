#pragma once
// The guide of the building site: the whole chosen building drawn as a light
// outline, so the child sees what the missions are building. It is the site's guide
// sprite renderer, its sprite the building's own picture; what it draws is an
// outline made from that picture's shape, worked out once per picture.
#include "engine/render/WorldRenderer.h"

namespace kr {

class BuildingGuide : public eng::SpriteRenderer {
  KR_COMPONENT(BuildingGuide, eng::SpriteRenderer)
 public:
  eng::Color line = eng::Color{1, 1, 1, 0.85f};  // along the silhouette's edge
  eng::Color fill = eng::Color{1, 1, 1, 0.22f};  // inside it
  int lineWidth = 6;                              // pixels of the picture

  void Draw(eng::Renderer& r, const eng::Camera& cam) override;
  bool AppendLook(std::vector<std::uint32_t>& key, const eng::Camera& cam) override;
  // The outline picture of the current sprite (null without one).
  const eng::SpritePtr& outline();

 private:
  eng::SpritePtr source_, outline_;
};

}  // namespace kr
