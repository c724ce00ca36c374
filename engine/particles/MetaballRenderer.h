#pragma once
// Draws the live particles of metaball spawners as merged blobs of dirt: first a
// darker disc slightly larger than each particle, then a lighter disc over each.
// Neighbouring particles overlap, so a heap reads as one mass with one outline
// around it, with a lumpy edge where single grains stick out.
//
// One renderer per sorting order, shared by every spawner of that order, so dirt
// from different vehicles melts into the same heap. It lives as a scene root made
// on first use and keeps drawing particles whose spawner's object is inactive.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

class MetaballSpawner;

class MetaballRenderer : public WorldDrawable {
  KR_COMPONENT(MetaballRenderer, WorldDrawable)
 public:
  // Sizes in particle radii: the fill disc, and the outline showing beyond it.
  float fillScale = 1.5f;
  float outlineWidth = 0.4f;

  // The renderer for spawners of this sorting order in the running scene (made if missing).
  static MetaballRenderer* For(int sortingOrder);
  void Add(MetaballSpawner* spawner);

  void Draw(Renderer& r, const Camera& cam) override;
  // Particles drawn in the last Draw (on screen only).
  int drawnCount() const { return drawn_; }

 private:
  std::vector<Ref<MetaballSpawner>> spawners_;
  std::shared_ptr<Texture> disc_;
  int drawn_ = 0;
};

}  // namespace eng
