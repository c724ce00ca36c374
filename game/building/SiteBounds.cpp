#include "game/building/SiteBounds.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"

namespace kr {

eng::Rect SiteBounds::Playable() const {
  const float half = thickness * 0.5f;
  const float left = wallLeft ? wallLeft.get()->transform().position().x + half : -1e9f;
  const float right = wallRight ? wallRight.get()->transform().position().x - half : 1e9f;
  const float bottom = floor ? floor.get()->transform().position().y + half : -1e9f;
  const float top = lid ? lid.get()->transform().position().y - half : 1e9f;
  return {left, bottom, right - left, top - bottom};
}

void SiteBounds::Place() {
  eng::Camera* c = cam.get();
  if (!c) return;
  eng::Engine& e = eng::Engine::Get();
  const eng::Vec2 lo = c->ScreenToWorldPoint({0, 0});
  const eng::Vec2 hi = c->ScreenToWorldPoint({float(e.screenWidth()), float(e.screenHeight())});
  const float half = thickness * 0.5f;
  auto put = [](eng::Object* o, eng::Vec2 at) {
    if (o && o->transform().position() != at) o->transform().setPosition(at);
  };
  const float midY = (lo.y + hi.y) * 0.5f;
  put(wallLeft.get(), {lo.x - half, midY});
  put(wallRight.get(), {hi.x + half, midY});
  put(lid.get(), {(lo.x + hi.x) * 0.5f, hi.y + 0.5f + half});
}

}  // namespace kr
