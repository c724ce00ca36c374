#pragma once
// Draws the live particles of metaball spawners as merged blobs of dirt: first a
// darker disc slightly larger than each particle, then a lighter disc over each.
// Neighbouring particles overlap, so a heap reads as one mass with one outline
// around it, with a lumpy edge where single grains stick out.
//
// The discs are painted on the CPU into one screen-sized picture, which is then
// drawn in a few quads: thousands of grains cost a few uploads and blits instead
// of thousands of blended blits. The picture is kept from frame to frame in tiles,
// and only the tiles where a grain moved, came or went are painted again: a heap
// at rest costs nothing but its blit. An offscreen software frame blends the
// picture in straight from its pixels, with no texture between. The spoilt tiles are painted on the drawing
// threads (see WorkerPool.h), with the same pixels as one thread would paint.
//
// One renderer per sorting order, shared by every spawner of that order, so dirt
// from different vehicles melts into the same heap. It lives as a scene root made
// on first use and keeps drawing particles whose spawner's object is inactive.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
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

  // Works out this frame's grains and starts painting the spoilt tiles on the drawing
  // threads; Draw waits for them and lays the picture on the frame.
  void Prepare(Renderer& r, const Camera& cam) override;
  void Draw(Renderer& r, const Camera& cam) override;
  // Particles drawn in the last Draw (on screen only).
  int drawnCount() const { return drawn_; }

 private:
  struct Blob {
    float x, y;            // centre in the painted box, pixels, y down
    float fill, outline;   // radii in pixels
    std::uint32_t fillRgba, outlineRgba;
    std::int32_t tx0, ty0, tx1, ty1;  // the tiles under the outer disc (TilesOf), end exclusive
    std::int32_t ix, iy;   // the pixel under the centre
    std::uint16_t place;   // where in that pixel the discs are painted (Place)
    std::int16_t fillDisc, rimDisc;  // in discs_
  };
  static bool Same(const Blob& a, const Blob& b);
 public:
  // One row of a disc: the covered pixels [xl, xr] counted from the pixel under the
  // centre (none when xl > xr), and the cover of the two end pixels.
  struct DiscRow {
    std::int16_t xl, xr;
    std::uint8_t coverL, coverR;     // alpha, 0..255
    std::uint16_t weightL, weightR;  // 1/256 steps
  };
 private:
  // The rows of a disc of one radius with its centre at each place in a pixel, worked
  // out once for every grain of that size.
  struct Disc {
    float radius = -1;
    int top = 0, count = 0;    // the first row from the centre's, and how many
    int minXl = 0, maxXr = 0;  // the widest any row reaches
    std::vector<DiscRow> rows;
    bool used = false;         // by a grain this frame
  };
  // The disc of this radius, made if missing.
  int DiscFor(float radius);
  // The pixel and the place in it the blob's discs are painted at.
  void Place(Blob& b) const;
  struct Clip {
    int x0, y0, x1, y1;  // pixels, end exclusive
  };
  // One disc of the blob over the strip; `oneRim` when every rim in the strip has one colour.
  void Paint(const Blob& b, bool outline, bool oneRim, const Clip& clip);
  // The strip's pixels cleared and painted again, every rim first.
  void PaintStrip(const Clip& clip);
  // Waits for the painting Prepare started and sends it to the texture.
  void Finish();
  // Sets the tiles under the blob's outer disc, end exclusive.
  void TilesOf(Blob& b) const;
  void Mark(std::vector<std::uint8_t>& tiles, const Blob& b) const;
  bool EnsureTexture(Renderer& r);
  void ReleaseTexture();

  std::vector<Ref<MetaballSpawner>> spawners_;
  std::vector<Blob> blobs_;             // this frame's, screen pixels
  std::vector<Blob> painted_;           // what the picture holds now
  std::vector<Disc> discs_;             // the grains' disc sizes
  std::vector<std::uint32_t> pixels_;   // the picture, screen-sized, rows top to bottom
  std::vector<std::uint8_t> dirty_;     // tiles to paint again
  std::vector<std::uint8_t> used_;      // tiles with any dirt in them
  std::vector<Clip> strips_;            // this frame's runs of spoilt tiles
  std::vector<Renderer::PixelRect> usedRuns_;  // this frame's runs of tiles with dirt
  std::vector<std::vector<std::uint32_t>> rowBlobs_;  // per row of tiles, the blobs reaching it
  int picW_ = 0, picH_ = 0, tilesX_ = 0, tilesY_ = 0;
  bool pictureValid_ = false;           // pixels_ and the texture match painted_
  SDL_Texture* texture_ = nullptr;      // streaming, screen-sized, of one SDL renderer
  int textureGen_ = -1;
  int textureW_ = 0, textureH_ = 0;
  int drawn_ = 0;
  // Idle: nothing prepared; Nothing: prepared, no dirt to draw; Painting: the spoilt
  // tiles are being painted (startedPaint_: on the drawing threads).
  enum class Stage { Idle, Nothing, Painting } stage_ = Stage::Idle;
  bool startedPaint_ = false;
  bool inFrame_ = false;  // this frame's picture is blended straight into the frame
};

}  // namespace eng
