/*
 * Fits the site's colliders to the camera's view and tells where a toy may be. Place turns the
 * screen's corners into world points and moves the walls, the lid and the block under the control,
 * on enable and again at every late update. Playable, KeepOut and OutOfKeepOut read those objects'
 * positions back, so their answers are as fresh as the last Place. The floor is read here but not
 * moved.
 */
#include "game/building/SiteBounds.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Colliders.h"

namespace kr {

eng::Rect SiteBounds::Playable() const {
  const float half = thickness * 0.5f;
  // A side that is not wired falls back to a billion units away, so it sets no limit. With a
  // thickness of 2 and the left wall centred at x -11, the limit is its inner face at -10.
  const float left = wallLeft ? wallLeft.get()->transform().position().x + half : -1e9f;
  const float right = wallRight ? wallRight.get()->transform().position().x - half : 1e9f;
  const float bottom = floor ? floor.get()->transform().position().y + half : -1e9f;
  const float top = lid ? lid.get()->transform().position().y - half : 1e9f;
  return {left, bottom, right - left, top - bottom};
}

eng::Rect SiteBounds::KeepOut() const {
  const eng::Object* block = keepOut.get();
  const auto* box = block ? block->GetComponent<eng::BoxCollider2D>() : nullptr;
  if (!box || !keepClearOf) return {};
  const eng::Vec2 c = block->transform().position(), s = box->size();
  return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
}

eng::Vec2 SiteBounds::OutOfKeepOut(eng::Vec2 p, eng::Vec2 size) const {
  const eng::Rect k = KeepOut();
  if (k.w <= 0 || k.h <= 0) return p;
  const float half = size.x * 0.5f;
  // Touching edges count as clear, so a toy set exactly on top of the block is not moved again.
  const bool clear = p.x + half <= k.x || p.x - half >= k.x + k.w || p.y + size.y <= k.y || p.y >= k.y + k.h;
  if (clear) return p;
  // With a block over x 6 to 10 and y 0 to 3, a toy 2 wide at (5.5, 1) is 0.5 from clearing it on
  // the left and 2 from its top, so it goes to (5, 1). A tie goes left.
  const float toLeft = p.x - (k.x - half), toTop = (k.y + k.h) - p.y;
  return toLeft <= toTop ? eng::Vec2{k.x - half, p.y} : eng::Vec2{p.x, k.y + k.h};
}

void SiteBounds::Place() {
  eng::Camera* c = cam.get();
  if (!c) return;
  eng::Engine& e = eng::Engine::Get();
  const eng::Vec2 lo = c->ScreenToWorldPoint({0, 0});
  const eng::Vec2 hi = c->ScreenToWorldPoint({float(e.screenWidth()), float(e.screenHeight())});
  const float half = thickness * 0.5f;
  // Place runs every frame, so a position is written only when it differs from the one the object
  // has.
  auto put = [](eng::Object* o, eng::Vec2 at) {
    if (o && o->transform().position() != at) o->transform().setPosition(at);
  };
  const float midY = (lo.y + hi.y) * 0.5f;
  put(wallLeft.get(), {lo.x - half, midY});
  put(wallRight.get(), {hi.x + half, midY});
  // The lid's lower face ends up half a unit above the top edge of the view.
  put(lid.get(), {(lo.x + hi.x) * 0.5f, hi.y + 0.5f + half});

  eng::RectTransform* control = keepClearOf.get();
  eng::Object* block = keepOut.get();
  eng::BoxCollider2D* box = block ? block->GetComponent<eng::BoxCollider2D>() : nullptr;
  if (!control || !box) return;
  const eng::Rect r = control->ScreenRect();
  const eng::Vec2 a = c->ScreenToWorldPoint({r.x, r.y});
  const eng::Vec2 b = c->ScreenToWorldPoint({r.x + r.w, r.y + r.h});
  put(block, (a + b) * 0.5f);
  const eng::Vec2 size{std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  if (box->size() != size) box->setSize(size);
}

}  // namespace kr
