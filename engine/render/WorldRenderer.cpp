#include "engine/render/WorldRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace eng {

void WorldDrawable::OnEnable() { Engine::Get().world().Add(this); }
void WorldDrawable::OnDisable() { Engine::Get().world().Remove(this); }

Camera* Camera::main() { return Engine::Get().world().firstCamera(); }
void Camera::OnEnable() { Engine::Get().world().AddCamera(this); }
void Camera::OnDisable() { Engine::Get().world().RemoveCamera(this); }

void WorldRenderer::AddCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void WorldRenderer::RemoveCamera(Camera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

float Camera::PixelsPerUnit() const {
  Engine& e = Engine::Get();
  float ppu = float(e.screenHeight()) / (2.0f * std::max(0.001f, orthographicSize));
  if (minHalfWidth > 0) ppu = std::min(ppu, float(e.screenWidth()) / (2.0f * minHalfWidth));
  return ppu;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 s) const {
  Engine& e = Engine::Get();
  const float ppu = PixelsPerUnit();
  Vec2 c = transform().position();
  return {c.x + (s.x - e.screenWidth() * 0.5f) / ppu, c.y + (s.y - e.screenHeight() * 0.5f) / ppu};
}

Vec2 Camera::WorldToScreenPoint(Vec2 w) const {
  Engine& e = Engine::Get();
  const float ppu = PixelsPerUnit();
  Vec2 c = transform().position();
  return {(w.x - c.x) * ppu + e.screenWidth() * 0.5f, (w.y - c.y) * ppu + e.screenHeight() * 0.5f};
}

Vec2 SpriteRenderer::drawnSize() const {
  if (drawMode != DrawMode::Simple) return size;
  return sprite ? sprite->size() : Vec2{};
}

void SpriteRenderer::Draw(Renderer& r, const Camera& cam) {
  if (!sprite || !sprite->texture || color.a <= 0) return;
  const Vec2 sz = drawnSize();
  if (sz.x <= 0 || sz.y <= 0) return;
  const Texture& tex = *sprite->texture;
  const Vec2 full = sprite->size();
  // Local corners around the pivot, in world units.
  const Vec2 lo{-sprite->pivot.x * (drawMode == DrawMode::Cropped ? full.x : sz.x),
                -sprite->pivot.y * (drawMode == DrawMode::Cropped ? full.y : sz.y)};
  const Vec2 hi{lo.x + sz.x, lo.y + sz.y};
  Rect src = sprite->rect;  // texture pixels, y-up
  if (drawMode == DrawMode::Cropped) {
    src.w = std::min(src.w, sz.x * sprite->pixelsPerUnit);
    src.h = std::min(src.h, sz.y * sprite->pixelsPerUnit);
  }
  float u0 = src.x / tex.width(), u1 = (src.x + src.w) / tex.width();
  float v0 = 1.0f - (src.y + src.h) / tex.height(), v1 = 1.0f - src.y / tex.height();  // v0 top
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  const Affine m = transform().localToWorld();
  const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = cam.WorldToScreenPoint(m.Apply(corners[i]));
  const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  r.DrawQuad(sprite->texture.get(), p, uv, color);
}

void WorldRenderer::Add(WorldDrawable* d) {
  if (std::find(list_.begin(), list_.end(), d) == list_.end()) list_.push_back(d);
}

void WorldRenderer::Remove(WorldDrawable* d) {
  auto it = std::find(list_.begin(), list_.end(), d);
  if (it != list_.end()) list_.erase(it);
}

void WorldRenderer::Draw(Engine&, Renderer& r) {
  Camera* cam = Camera::main();
  if (!cam) return;
  sorted_ = list_;
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const WorldDrawable* a, const WorldDrawable* b) { return a->sortingOrder < b->sortingOrder; });
  for (WorldDrawable* d : sorted_) d->Draw(r, *cam);
}

}  // namespace eng
