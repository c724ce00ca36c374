/*
 * Takes an item from its bus into the pointer's hold and then into free physics. The press records
 * which pointer took it, and drag and release both read that pointer's place through
 * PointerToWorld. Component references are looked up on first use and kept.
 */
#include "game/building/DragItem.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/audio/AudioFX_Manager.h"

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
    // The box is centred on its offset, so half the height lifts it to stand on the pivot: a
    // sprite 2 high gets 1.
    c->setOffset({0, size.y * 0.5f});
  }
}

eng::Vec2 DragItem::PointerToWorld() {
  const eng::Input& in = eng::Engine::Get().input();
  const eng::Pointer* p = in.GetPointer(pointer);
  // If the pressing pointer is no longer listed, the routed one stands in for it.
  const eng::Vec2 screen = p ? p->position : in.routedPointer().position;
  if (eng::Camera* c = cam.get()) return c->ScreenToWorldPoint(screen);
  return transform().position();
}

void DragItem::OnMouseDown() {
  pointer = eng::Engine::Get().input().routedPointer().id;
  eng::Object* self = gameObject();
  // Has to come before SetParent, after which the parent chain no longer leads to the bus.
  if (eng::Object* up = self->parent())
    if (eng::Object* twoUp = up->parent()) twoUp->SendMessage("Gen_DragItem");
  if (eng::Transform* r = tf_root()) transform().SetParent(r, true);
  if (eng::Rigidbody2D* rb = rigidbody()) rb->setBodyType(eng::RigidbodyType2D::Dynamic);
}

void DragItem::OnMouseDrag() {
  curMousePos = PointerToWorld();
  if (eng::Rigidbody2D* rb = rigidbody()) rb->MovePosition(curMousePos);
}

void DragItem::OnMouseUp() {
  curMousePos = PointerToWorld();
  const eng::Vec2 at = transform().position();
  // The throw grows with the gap: an item 0.3 units behind the pointer leaves at 3 units per
  // second.
  if (eng::Rigidbody2D* rb = rigidbody()) rb->setVelocity((curMousePos - at) * kFling);
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(ac_drop);
}

}  // namespace kr
