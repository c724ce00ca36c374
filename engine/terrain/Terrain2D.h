#pragma once
// Ground made from a shape: a polyline of surface points in the object's local space,
// listed left to right. Initialize() checks and prepares the shape, BuildGround()
// makes the physics chain (wound so bodies rest on top, with walls at both ends) and
// the filled ground picture with its grass edge. A mission calls both, in that
// order, once its object first becomes active.
//
// The picture is baked once into strips of texture (soil, grass and outline follow
// the surface at a fixed depth, sampled from the ground art "world/ground"), plus one
// plain quad of deep soil below. It draws as a handful of textured quads and reports
// its look, so the world renderer keeps it in the backdrop while the camera stands.
// The strips hold 4 bytes a texel: a ground 60 units long and 8 high at 64 texels a
// unit is about 8 MB, baked in some 50 ms when the mission builds its ground.
//
// Healable holes: a range of the shape declared in `healHoles` is a hole that dirt
// can fill back in. The terrain draws the hole's inside dark and lays a destructible
// ground piece over it ("HealHole_N", a child object) whose picture is the ground as
// if the hole were filled level from rim to rim. The piece starts see-through; heal
// stamps (MPC_DirtHeal) paint it in where dirt comes to rest. Only the picture heals:
// the chain keeps the hole's shape.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

class ChainCollider2D;
class DestructibleSprite;

class Terrain2D : public WorldDrawable {
  KR_COMPONENT(Terrain2D, WorldDrawable)
 public:
  // A hole that dirt fills: local x from `left` to `right`; it is filled level with
  // the surface at its two ends (a straight line from rim to rim).
  struct HealHole {
    float left = 0, right = 0;
  };

  // Surface points, local space, left to right (x never decreasing; two points on the
  // same x make a cliff). Hills, ramps, holes and ledges are all just points of it.
  std::vector<Vec2> shape;
  std::vector<HealHole> healHoles;
  // How deep the soil is drawn below the lowest surface point (world units).
  float depth = 8.0f;
  // Walls at both ends of the shape, this high above the highest point (0: none).
  float wallHeight = 12.0f;
  // Texels per world unit of the baked picture.
  float pixelsPerUnit = 64.0f;
  // Friction of the ground chain.
  float friction = 0.8f;

  Terrain2D();
  ~Terrain2D() override;

  // Drops points that would run back to the left (logged as an error) and works out
  // the bounds. False when fewer than two points are left (then nothing is built).
  bool Initialize();
  // Makes the chain, the picture and the heal-hole pieces. Once: later calls do
  // nothing. Runs Initialize first if nobody did.
  void BuildGround();
  bool built() const { return built_; }

  // Local height of the surface at local x (the end heights beyond the ends; the top
  // of a cliff exactly on it). Valid after Initialize.
  float SurfaceY(float localX) const;
  // The shape's extent in local space: x from the first to the last point, y from
  // the lowest to the highest surface point.
  Rect ShapeBounds() const { return bounds_; }
  // World y of the bottom of the drawn soil (lowest point minus `depth`): below it a
  // thing has fallen out of the level.
  float BottomY() const;
  ChainCollider2D* collider() const { return chain_.get(); }
  // The destructible pieces over `healHoles`, in the same order (after BuildGround).
  std::vector<DestructibleSprite*> holePieces() const;

  bool AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) override;
  void Draw(Renderer& r, const Camera& cam) override;

  // Sorting order of the hole pieces: just above the ground.
  static constexpr int kHoleOrderOffset = 1;

 private:
  struct Strip {
    std::shared_ptr<Texture> texture;
    Rect local;  // the rectangle it covers, local space
  };
  // A picture of `surface` over `area` (local space); inside `holes` the part above
  // the surface and below the rim line is drawn as a hole's dark inside.
  std::shared_ptr<Texture> Bake(const std::vector<Vec2>& surface, Rect area, const std::vector<HealHole>& holes,
                                const char* name) const;
  void BuildHole(const HealHole& h, int index);
  // The screen corners of a local rectangle; false when it is off the screen.
  bool ScreenQuad(const Camera& cam, Rect local, Vec2 p[4]) const;

  std::vector<Strip> strips_;
  Rect deep_;  // the plain soil below the strips, local
  Color deepColour_;
  Rect bounds_;
  Ref<ChainCollider2D> chain_;
  std::vector<Ref<DestructibleSprite>> holes_;
  bool initialized_ = false;
  bool built_ = false;
};

}  // namespace eng
