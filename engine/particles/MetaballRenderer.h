#pragma once
// Draws the live particles of metaball spawners as merged blobs of dirt: first a
// darker disc slightly larger than each particle, then a lighter disc over each.
// Neighbouring particles overlap, so a heap reads as one mass with one outline
// around it, with a lumpy edge where single grains stick out.
//
// The discs are painted on the CPU into one picture the size of the box around
// the dirt on screen, which is then drawn as a single quad: thousands of grains
// cost one upload and one blit instead of thousands of blended blits.
//
// One renderer per sorting order, shared by every spawner of that order, so dirt
// from different vehicles melts into the same heap. It lives as a scene root made
// on first use and keeps drawing particles whose spawner's object is inactive.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/WorldRenderer.h"

struct SDL_Texture;

namespace eng {

class MetaballSpawner;

class MetaballRenderer : public WorldDrawable {
  KR_COMPONENT(MetaballRenderer, WorldDrawable)
 public:
  // Sizes in particle radii: the fill disc, and the outline showing beyond it.
  float fillScale = 1.5f;
  float outlineWidth = 0.4f;

  ~MetaballRenderer() override;

  // The renderer for spawners of this sorting order in the running scene (made if missing).
  static MetaballRenderer* For(int sortingOrder);
  void Add(MetaballSpawner* spawner);

  void Draw(Renderer& r, const Camera& cam) override;
  // Particles drawn in the last Draw (on screen only).
  int drawnCount() const { return drawn_; }

 private:
  struct Blob {
    float x, y;            // centre in the painted box, pixels, y down
    float fill, outline;   // radii in pixels
    std::uint32_t fillRgba, outlineRgba;
  };
  void Paint(const Blob& b, bool outline);
  bool EnsureTexture(Renderer& r);
  void ReleaseTexture();

  std::vector<Ref<MetaballSpawner>> spawners_;
  std::vector<Blob> blobs_;             // scratch kept across frames
  std::vector<std::uint32_t> pixels_;   // the painted box, rows top to bottom
  int boxX_ = 0, boxY_ = 0, boxW_ = 0, boxH_ = 0;
  SDL_Texture* texture_ = nullptr;      // streaming, screen-sized, of one SDL renderer
  int textureGen_ = -1;
  int textureW_ = 0, textureH_ = 0;
  int drawn_ = 0;
};

}  // namespace eng
