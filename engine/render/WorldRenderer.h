#pragma once
// The world: everything drawn in world space through the camera (Camera.h), sorted by
// sorting order (ties keep the order in which they were enabled).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Current.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace eng {

class SceneTree;
class Renderer;

// Anything drawn in world space. Registers itself while active and enabled.
class WorldDrawable : public Component {
 public:
  int sortingOrder = 0;
  // Before anything of the frame is drawn: work of the drawable's own that needs no
  // frame may start here, to run while the drawables under it are drawn.
  virtual void Prepare(Renderer&, const Camera&) {}
  virtual void Draw(Renderer& r, const Camera& cam) = 0;
  // Scenery that can be kept in the backdrop appends everything its picture on
  // screen depends on (corners, texture and its version, tint) and says true; a
  // drawable whose look cannot be told that way says false and is drawn every frame.
  virtual bool AppendLook(std::vector<std::uint32_t>& key, const Camera& cam);
  void OnEnable() override;
  void OnDisable() override;
};

class SpriteRenderer : public WorldDrawable {
  KR_COMPONENT(SpriteRenderer, WorldDrawable)
 public:
  enum class DrawMode { Simple, Sliced, Cropped };
  SpritePtr sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  // Simple: the sprite's own size. Sliced: stretched to `size`. Cropped: `size` cut
  // from the sprite's lower-left, unstretched (a building shown up to its height).
  DrawMode drawMode = DrawMode::Simple;
  Vec2 size{0, 0};
  void Draw(Renderer& r, const Camera& cam) override;
  bool AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) override;
  Vec2 drawnSize() const;
  // The world corners (counter-clockwise from the lower-left) and texture coordinates
  // of what it draws; false when it draws nothing.
  bool WorldQuad(Vec2 corners[4], Vec2 uv[4]) const;

 private:
  // The screen quad this sprite draws; false when it draws nothing.
  bool Quad(const Camera& cam, Vec2 p[4], Vec2 uv[4]) const;
};

// The look of one textured quad, for AppendLook.
void AppendQuadLook(std::vector<std::uint32_t>& key, const Texture* tex, const Vec2 p[4], const Vec2 uv[4], Color tint);

class WorldRenderer : public CurrentInstance<WorldRenderer> {
 public:
  void Add(WorldDrawable* d);
  void Remove(WorldDrawable* d);
  void Draw(SceneTree& e, Renderer& r);
  const std::vector<WorldDrawable*>& drawables() const { return list_; }
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  Camera* firstCamera() const { return cameras_.empty() ? nullptr : cameras_.front(); }

 private:
  // Puts back or takes the backdrop; returns how many of sorted_ it stands for.
  std::size_t DrawBackdrop(Renderer& r, const Camera& cam);
  struct Look {
    const WorldDrawable* drawable;
    std::size_t begin, end;  // its range of a key list
  };
  std::vector<Camera*> cameras_;
  std::vector<WorldDrawable*> list_;
  std::vector<WorldDrawable*> sorted_;
  // This frame's, the last frame's and the backdrop's looks of the leading scenery;
  // entry 0 is the screen itself (size, clear colour).
  std::vector<Look> looks_, lastLooks_, backLooks_;
  std::vector<std::uint32_t> keys_, lastKeys_, backKeys_;
};

}  // namespace eng
