/*
 * Chains tweens into a delivery: a leave move starts, its completion loads an item, then the move
 * back starts. The handles gather in moves_, so OnDisable can stop whatever is still running.
 * Items are children of the loading place, where removal looks for them.
 */
#include "game/building/MiniBus.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "game/building/DragItem.h"

namespace kr {

KR_METHODS(MiniBus, KR_BIND(MiniBus, Gen_DragItem))

void MiniBus::Gen_DragItem() {
  // Moves of an earlier cycle run on beside this one; each leave that completes loads one item.
  std::erase_if(moves_, [](const eng::Tween& t) { return !t.IsActive(); });
  moves_.push_back(eng::tween::LocalMoveX(gameObject(), pos_leave, kMoveSeconds).OnComplete([r = eng::Ref<MiniBus>(this)] {
    if (r) r.get()->TweenComplete_Leave();
  }));
}

void MiniBus::TweenComplete_Leave() {
  CreateDragItem();
  moves_.push_back(eng::tween::LocalMoveX(gameObject(), pos_appear, kMoveSeconds));
}

void MiniBus::CreateDragItem() {
  eng::Object* place = tf_itemroot.get();
  if (!place || !template_dragitem) return;
  eng::Object* item = eng::Instantiate(template_dragitem, place);
  if (!item) return;
  item->transform().setLocalPosition({0, 0});
  if (DragItem* d = item->GetComponent<DragItem>()) d->cam = cam;
}

void MiniBus::Remove_DragItem() {
  eng::Object* place = tf_itemroot.get();
  if (!place) return;
  // An item already marked for destruction is passed over, so two calls in a row take two
  // different items.
  for (auto& child : place->children())
    if (!child->destroyMarked()) {
      eng::Destroy(child.get());
      return;
    }
}

void MiniBus::OnDisable() {
  // Moves stop before the bus is parked, or a running one could carry it off again.
  for (eng::Tween& t : moves_) t.Kill();
  moves_.clear();
  transform().setLocalPosition({pos_appear, transform().localPosition().y});
  if (eng::Object* place = tf_itemroot.get())
    for (auto& child : place->children()) eng::Destroy(child.get());
}

}  // namespace kr
