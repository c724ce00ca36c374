/*
 * Converts between screen pixels and world units, and lists enabled cameras with the current
 * WorldRenderer. Both conversions share PixelsPerUnit and the transform's position, so one undoes
 * the other; a change to either must be mirrored.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

Camera* Camera::main() {
  WorldRenderer* w = WorldRenderer::Current();
  return w ? w->firstCamera() : nullptr;
}
void Camera::OnEnable() {
  if (WorldRenderer* w = WorldRenderer::Current()) w->AddCamera(this);
}
void Camera::OnDisable() {
  if (WorldRenderer* w = WorldRenderer::Current()) w->RemoveCamera(this);
}

float Camera::PixelsPerUnit() const {
  SceneTree& e = SceneTree::Get();
  // The floor avoids dividing by zero. At 960 x 720, size 5 gives 72 pixels per unit; minHalfWidth
  // 8 allows 60, and the smaller wins.
  float ppu = float(e.screenHeight()) / (2.0f * std::max(0.001f, orthographicSize));
  if (minHalfWidth > 0) ppu = std::min(ppu, float(e.screenWidth()) / (2.0f * minHalfWidth));
  return ppu;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 s) const {
  SceneTree& e = SceneTree::Get();
  const float ppu = PixelsPerUnit();
  Vec2 c = transform().position();
  return {c.x + (s.x - e.screenWidth() * 0.5f) / ppu, c.y + (s.y - e.screenHeight() * 0.5f) / ppu};
}

Vec2 Camera::WorldToScreenPoint(Vec2 w) const {
  SceneTree& e = SceneTree::Get();
  const float ppu = PixelsPerUnit();
  Vec2 c = transform().position();
  return {(w.x - c.x) * ppu + e.screenWidth() * 0.5f, (w.y - c.y) * ppu + e.screenHeight() * 0.5f};
}

}  // namespace eng
