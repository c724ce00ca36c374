#pragma once
// Ground that can be dug away and filled back in. The sprite keeps its own copy of
// its pixels, one texel per texture pixel; stamps change that copy under a shape
// texture placed in the world, and the copy is what is drawn.
//
// The sprite's texture is the full ground: its colours are what healing paints back
// and its opacity is the most a pixel can heal to, so a stamp never grows ground
// where the picture has none. An optional mask gives the opacity to start from (a
// pit that is there from the start, yet can be filled); without one the ground
// starts whole.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/WorldRenderer.h"

namespace eng {

enum class StampMode {
  Cut,   // removes opacity
  Heal,  // gives opacity back, up to the picture's own, tinted by the stamp's colour
};

class DestructibleSprite : public WorldDrawable {
  KR_COMPONENT(DestructibleSprite, WorldDrawable)
 public:
  static constexpr std::uint32_t kAllLayers = 0xffffffffu;

  SpritePtr sprite;                // the full ground; its pivot and scale place it
  std::shared_ptr<Texture> mask;   // starting opacity (its alpha), sprite-sized; optional
  int layer = 0;                   // 0..31: this sprite's bit in a stamp's layer mask
  Color color = Color::White();    // tint when drawn

  DestructibleSprite();
  ~DestructibleSprite() override;

  // The shape's texture is stretched over a `size` rectangle (world units) centred on
  // `centre` and turned by `angleDeg`; each covered pixel changes by the shape's
  // alpha there times the colour's alpha. Heal paints back the picture's colour times
  // the stamp colour. Does nothing (and returns false) when this sprite's layer is
  // not in `layerMask`, the shape is missing or nothing of the sprite is covered.
  bool Stamp(Vec2 centre, Vec2 size, float angleDeg, const Texture* shape, Color colour, std::uint32_t layerMask,
             StampMode mode);
  // Stamps every active destructible sprite whose layer is in the mask; returns how
  // many the shape reached.
  static int StampAll(Vec2 centre, Vec2 size, float angleDeg, const Texture* shape, Color colour,
                      std::uint32_t layerMask, StampMode mode);

  // Back to the starting opacity (also picks up a changed sprite or mask).
  void Rebuild();

  // Working pixels, x from the left, y from the bottom of the sprite; 0 outside.
  int width();
  int height();
  std::uint8_t AlphaAt(int x, int y);
  Color ColorAt(int x, int y);
  // The pixel under a world point, if the sprite covers it.
  bool WorldToPixel(Vec2 world, int& x, int& y);
  std::uint8_t AlphaAtWorld(Vec2 world);
  // The texture being drawn (null without a sprite).
  Texture* texture();

  void OnEnable() override;
  void OnDisable() override;
  bool AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) override;
  void Draw(Renderer& r, const Camera& cam) override;

 private:
  bool EnsureBuilt();
  Affine PixelToLocal() const;
  void ScreenQuad(const Camera& cam, Vec2 p[4]);
  std::shared_ptr<Texture> work_;        // what is drawn and stamped
  std::vector<std::uint8_t> full_;       // the picture's own RGBA, row 0 at the top
  SpritePtr builtSprite_;
  std::shared_ptr<Texture> builtMask_;
  bool dirty_ = false;                   // edited since the last upload
};

}  // namespace eng
