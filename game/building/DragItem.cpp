/*
 * Turns a press, a drag and a release into physics on one toy. The press frees the body, each drag
 * step steers it to the pointer position held inside the site, and the release turns the remaining
 * distance into speed. FixedUpdate is the backstop for toys that physics has carried too far. The
 * component lookups are cached on first use and can give null, so callers check them.
 */
#include "game/building/DragItem.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/building/SiteBounds.h"

namespace kr {

eng::Transform* DragItem::tf_root() {
  if (!root) root = eng::Engine::Get().Find("DragItemsRoot");
  return root ? &root.get()->transform() : nullptr;
}

eng::Rigidbody2D* DragItem::rigidbody() {
  if (!rigidbody2d) rigidbody2d = GetComponent<eng::Rigidbody2D>();
  return rigidbody2d.get();
}

eng::SpriteRenderer* DragItem::sprRend() {
  if (!rend) rend = GetComponent<eng::SpriteRenderer>();
  return rend.get();
}

eng::BoxCollider2D* DragItem::boxCollider() {
  if (!col) col = GetComponent<eng::BoxCollider2D>();
  return col.get();
}

void DragItem::Awake() {
  eng::SpriteRenderer* r = sprRend();
  if (!r) return;
  if (!sprites.empty()) r->sprite = sprites[std::size_t(eng::Random::Range(0, int(sprites.size())))];
  if (eng::BoxCollider2D* c = boxCollider()) {
    const eng::Vec2 size = r->drawnSize();
    c->setSize(size);
    // The pivot is at the bottom edge, so the collider's centre sits half the height above it: a
    // toy 2 high gets y 1.
    c->setOffset({0, size.y * 0.5f});
  }
}

eng::Vec2 DragItem::PointerToWorld() {
  const eng::Input& in = eng::Engine::Get().input();
  const eng::Pointer* p = in.GetPointer(pointer);
  const eng::Vec2 screen = p ? p->position : in.routedPointer().position;
  if (eng::Camera* c = cam.get()) return c->ScreenToWorldPoint(screen);
  // Without a camera the toy's own position stands in, so a release gives it no speed.
  return transform().position();
}

void DragItem::OnMouseDown() {
  pointer = eng::Engine::Get().input().routedPointer().id;
  eng::Object* self = gameObject();
  // The bus is found two levels up, so the message has to go out before the toy changes parent.
  if (eng::Object* up = self->parent())
    if (eng::Object* twoUp = up->parent()) twoUp->SendMessage("Gen_DragItem");
  if (eng::Transform* r = tf_root()) transform().SetParent(r, true);
  if (eng::Rigidbody2D* rb = rigidbody()) rb->setBodyType(eng::RigidbodyType2D::Dynamic);
}

eng::Rect DragItem::Inside() {
  if (!bounds_) bounds_ = eng::Engine::Get().FindObjectOfType<SiteBounds>();
  const SiteBounds* b = bounds_.get();
  if (!b) return {-1e9f, -1e9f, 2e9f, 2e9f};
  const eng::Rect box = b->Playable();
  const eng::SpriteRenderer* r = sprRend();
  const eng::Vec2 size = r ? r->drawnSize() : eng::Vec2{};
  // The pivot is the toy's bottom middle: half its width from each wall, its height
  // under the lid.
  const float w = std::max(0.0f, box.w - size.x), h = std::max(0.0f, box.h - size.y);
  // In a box from x 0 to 10, a toy 2 wide may have its pivot from 1 to 9. A toy wider than the box
  // is held at its middle.
  return {box.x + (box.w - w) * 0.5f, box.y, w, h};
}

void DragItem::FixedUpdate() {
  eng::Rigidbody2D* rb = rigidbody();
  // A toy still riding its bus is not dynamic and must be free to leave the site with it.
  if (!rb || rb->bodyType() != eng::RigidbodyType2D::Dynamic) return;
  if (!bounds_) bounds_ = eng::Engine::Get().FindObjectOfType<SiteBounds>();
  if (!bounds_) return;
  // The pivot of a toy lying any way round stays between the walls, floor and lid; a
  // toy pressed a little into a wall is left to the physics.
  const eng::Rect in = bounds_.get()->Playable();
  const eng::Vec2 at = transform().position();
  constexpr float kSlack = 0.3f;
  // A toy flung fast enough to pass into the block under the finish control comes out
  // on its nearer side.
  const eng::Rect block = bounds_.get()->KeepOut();
  const bool inBlock = block.w > 0 && block.Contains(at);
  if (!inBlock && at.x >= in.x - kSlack && at.x <= in.x + in.w + kSlack && at.y >= in.y - kSlack &&
      at.y <= in.y + in.h + kSlack)
    return;
  // The clamp uses no slack: with the wall at 0, a pivot at -0.2 is left alone, but one at -0.4
  // returns to 0.
  const eng::Vec2 inside{std::clamp(at.x, in.x, in.x + in.w), std::clamp(at.y, in.y, in.y + in.h)};
  const eng::SpriteRenderer* r = sprRend();
  transform().setPosition(bounds_.get()->OutOfKeepOut(inside, r ? r->drawnSize() : eng::Vec2{}));
  rb->setVelocity({0, 0});
  rb->setAngularVelocity(0);
}

void DragItem::OnMouseDrag() {
  // Inside() also fills bounds_, which the keep-out step below reads.
  const eng::Rect in = Inside();
  const eng::Vec2 p = PointerToWorld();
  curMousePos = {std::clamp(p.x, in.x, in.x + in.w), std::clamp(p.y, in.y, in.y + in.h)};
  if (const SiteBounds* b = bounds_.get()) {
    const eng::SpriteRenderer* r = sprRend();
    curMousePos = b->OutOfKeepOut(curMousePos, r ? r->drawnSize() : eng::Vec2{});
  }
  if (eng::Rigidbody2D* rb = rigidbody()) rb->MovePosition(curMousePos);
}

void DragItem::OnMouseUp() {
  curMousePos = PointerToWorld();
  const eng::Vec2 at = transform().position();
  // The release point is not clamped as the drag is. A pointer 0.5 units to the right gives 5
  // units per second.
  if (eng::Rigidbody2D* rb = rigidbody()) rb->setVelocity((curMousePos - at) * kFling);
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(ac_drop);
}

}  // namespace kr
