/*
 * Gives each active object in the enabled canvases a rectangle and transform, then uses these to
 * find what a pointer is over and to draw. Canvases are visited in ascending sorting order and
 * parents before children, so drawing and hit-testing share one order: the last one drawn is the
 * first one hit. HitTest, ScreenCentre, RoutePointer and Draw reset layoutFrame_ before calling
 * Layout, because objects may have moved since the last pass in the same frame. RoutePointer keeps
 * a Press per pointer id from down to up, so later events go to what was pressed, not to what lies
 * under the pointer now.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Ui.h"

namespace eng {

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

// Returns a sorted copy, so canvases_ itself stays in the order of enabling, which the stable sort
// uses to settle equal sorting orders.
std::vector<Canvas*> UiSystem::Canvases(SceneTree&) {
  std::vector<Canvas*> cs = canvases_;
  std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return cs;
}

namespace {
Affine TranslateScale(Vec2 t, Vec2 s) { return {s.x, 0, 0, s.y, t.x, t.y}; }

// The root takes the whole canvas and ignores its own anchors and scale. An object without a
// RectTransform passes its parent's rectangle and matrix on unchanged. An inactive object ends the
// descent, so its subtree keeps its earlier results.
void LayoutNode(Object* o, Rect parent, const Affine& parentM, bool isRoot) {
  if (!o->activeInHierarchy()) return;
  Rect rect = parent;
  Affine m = parentM;
  if (RectTransform* rt = o->GetComponent<RectTransform>()) {
    if (!isRoot) {
      // With a parent 1280 wide at x 0, both anchors at 0.5 and offsets of -50 and 50, x0 is 590
      // and x1 is 690, a width of 100.
      const float x0 = parent.x + parent.w * rt->anchorMin.x + rt->offsetMin.x;
      const float y0 = parent.y + parent.h * rt->anchorMin.y + rt->offsetMin.y;
      const float x1 = parent.x + parent.w * rt->anchorMax.x + rt->offsetMax.x;
      const float y1 = parent.y + parent.h * rt->anchorMax.y + rt->offsetMax.y;
      rect = {x0, y0, x1 - x0, y1 - y0};
      const Vec2 pv{rect.x + rect.w * rt->pivot.x, rect.y + rect.h * rt->pivot.y};
      const Transform& t = o->transform();
      // Read from the right: the pivot moves to the origin, the scale applies there, and the pivot
      // goes back, shifted by the local position. With the pivot at 640 and scale 2, an edge at
      // 690 lands at 740. The rectangle stays unscaled, so children inherit the scale through the
      // matrix alone.
      m = parentM * TranslateScale(pv + t.localPosition(), t.localScale()) * TranslateScale(-pv, {1, 1});
    }
    rt->rect = rect;
    rt->toCanvas = m;
  }
  for (auto& ch : o->children()) LayoutNode(ch.get(), rect, m, false);
}

// Alpha and touchable are passed by value, so a group affects its own object and subtree but not
// its siblings. Nested alphas of 0.5 and 0.5 give 0.25, and an inner group cannot turn touches
// back on.
template <class Fn>
void Walk(Object* o, float alpha, bool touchable, Fn& fn) {
  if (!o->activeInHierarchy()) return;
  for (auto& c : o->components())
    if (auto* cg = dynamic_cast<CanvasGroup*>(c.get()); cg && cg->enabled()) {
      alpha *= cg->alpha;
      touchable = touchable && cg->blocksRaycasts;
    }
  fn(o, alpha, touchable);
  for (auto& ch : o->children()) Walk(ch.get(), alpha, touchable, fn);
}

bool Handles(const Component& c) { return dynamic_cast<const PointerHandler*>(&c) && c.isActiveAndEnabled(); }

Object* HandlerOf(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    for (auto& c : o->components())
      if (Handles(*c)) return o;
  return nullptr;
}

// The scroll view that a drag from `target` slides: the nearest one around it whose
// content is larger than its view, unless `target` is that view itself. A button, or a
// list that fits its own view, inside a sheet that slides hands its drags on to it.
Object* SlidingViewAround(Object* target) {
  for (Object* o = target; o; o = o->parent())
    if (const auto* s = o->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled() && s->CanScroll())
      return o == target ? nullptr : o;
  return nullptr;
}

template <class Ev>
void SendPointer(Object* target, Ev ev) {
  // The handlers are collected before the first one runs, because a handler may change the
  // target's component list while the event is being delivered.
  std::vector<Ref<Component>> hs;
  for (auto& c : target->components())
    if (Handles(*c)) hs.emplace_back(c.get());
  for (auto& h : hs)
    if (auto* p = dynamic_cast<PointerHandler*>(h.get())) ev(p);
}
}  // namespace

void UiSystem::Layout(SceneTree& e) {
  // Lays out at most once per frame count; setting layoutFrame_ to ~0ull forces the next call to
  // do the work.
  if (layoutFrame_ == e.frameCount()) return;
  for (Canvas* c : Canvases(e)) {
    const Vec2 size = c->canvasSize();
    LayoutNode(c->gameObject(), {0, 0, size.x, size.y}, Affine{}, true);
  }
  layoutFrame_ = e.frameCount();
}

Object* UiSystem::HitTest(SceneTree& e, Vec2 screen) {
  layoutFrame_ = ~0ull;
  Layout(e);
  Object* top = nullptr;
  // Each match overwrites the one before, so the last in drawing order, the topmost, remains.
  auto fn = [&](Object* o, float alpha, bool touchable) {
    if (!touchable) return;
    Graphic* g = o->GetComponent<Graphic>();
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) return;
    if (!g->raycastWhenTransparent && alpha * g->color.a <= 0.001f) return;
    RectTransform* rt = o->GetComponent<RectTransform>();
    if (rt && rt->ScreenRect().Contains(screen)) top = o;
  };
  for (Canvas* c : Canvases(e)) Walk(c->gameObject(), 1.0f, true, fn);
  return top;
}

std::optional<Vec2> UiSystem::TapPoint(SceneTree& e, std::string_view name) {
  auto c = ScreenCentre(e, e.Find(name));
  if (!c) return std::nullopt;
  const Vec2 origin = e.screenOrigin();
  // Flips y to count down from the top: on a screen 720 high, a centre at y 700 becomes 20, plus
  // the origin.
  return Vec2{origin.x + c->x, origin.y + float(e.screenHeight()) - c->y};
}

std::optional<Vec2> UiSystem::ScreenCentre(SceneTree& e, Object* o) {
  if (!o) return std::nullopt;
  layoutFrame_ = ~0ull;
  Layout(e);
  if (RectTransform* rt = o->GetComponent<RectTransform>()) return rt->ScreenRect().Center();
  if (Camera* cam = Camera::main()) return cam->WorldToScreenPoint(o->transform().position());
  return std::nullopt;
}

void UiSystem::RoutePointer(SceneTree& e, Input& in) {
  layoutFrame_ = ~0ull;
  Layout(e);
  auto worldAt = [&](Vec2 s) -> std::optional<Vec2> {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    return cam->ScreenToWorldPoint(s);
  };
  // Each pointer in turn, by id; its press stays with what it pressed.
  for (const Pointer& ptr : std::vector<Pointer>(in.pointers())) {
    Press& press = presses_[ptr.id];
    in.SetRoutedPointer(&ptr);
    PointerEvent ev{ptr.position, ptr.position, ptr.id};
    if (ptr.down) {
      Object* hit = HitTest(e, ev.position);
      // Drops whatever an earlier press left under this id. A graphic that is hit but has no
      // handler at or above it still keeps the press from the world.
      press = {};
      if (hit) {
        if (Object* target = HandlerOf(hit)) {
          press.ui = target;
          press.at = ev.position;
          SendPointer(target, [&](PointerHandler* c) { c->OnPointerDown(ev); });
        }
      } else if (worldPress.down) {
        if (auto w = worldAt(ev.position)) press.world = worldPress.down(*w, ptr.id);
      }
    } else if (ptr.held) {
      // Moved farther than a tap: the press becomes the drag of the view that slides
      // around what it landed on, from where it came down; that is let go unclicked.
      if (Object* target = press.ui.get(); target && (ev.position - press.at).Length() > ScrollRect::kTapSlop)
        if (Object* view = SlidingViewAround(target)) {
          // The old target gets its release before the view gets its press, and no click follows.
          // The view is pressed at the original point and dragged to the current one below, in the
          // same frame, so it sees the whole travel.
          SendPointer(target, [&](PointerHandler* c) { c->OnPointerUp(ev); });
          press.ui = view;
          const PointerEvent from{press.at, press.at, ptr.id};
          SendPointer(view, [&](PointerHandler* c) { c->OnPointerDown(from); });
        }
      if (Object* target = press.ui.get()) SendPointer(target, [&](PointerHandler* c) { c->OnDrag(ev); });
      if (press.world && worldPress.held)
        if (auto w = worldAt(ev.position)) worldPress.held(*w, ptr.id);
    }
    if (ptr.up) {
      if (Object* target = press.ui.get()) {
        SendPointer(target, [&](PointerHandler* c) { c->OnPointerUp(ev); });
        // Tested again after OnPointerUp, which may have changed the tree or removed the target.
        // Handlers are compared rather than graphics, so pressing a button's label and releasing
        // on its background still clicks.
        Object* over = HitTest(e, ev.position);
        if (over && HandlerOf(over) == target && press.ui.get())
          SendPointer(target, [&](PointerHandler* c) { c->OnPointerClick(ev); });
      }
      if (press.world && worldPress.up)
        if (auto w = worldAt(ev.position)) worldPress.up(*w, ptr.id);
      presses_.erase(ptr.id);
    }
  }
  // The routed pointer refers into the loop's temporary copy, so it must be cleared once that copy
  // is gone.
  in.SetRoutedPointer(nullptr);
}

void UiSystem::Draw(SceneTree& e, Renderer& r) {
  layoutFrame_ = ~0ull;  // steps after input may have moved things
  Layout(e);
  auto fn = [&](Object* o, float alpha, bool) {
    if (alpha <= 0.001f) return;
    Graphic* g = o->GetComponent<Graphic>();
    RectTransform* rt = o->GetComponent<RectTransform>();
    // The alpha passed on holds only the groups' product, without the graphic's own colour alpha.
    if (g && rt && g->isActiveAndEnabled()) g->DrawUi(r, *rt, alpha);
  };
  for (Canvas* c : Canvases(e)) Walk(c->gameObject(), 1.0f, true, fn);
}

}  // namespace eng
