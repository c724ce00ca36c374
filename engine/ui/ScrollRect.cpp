/*
 * Turns pointer drags and normalised positions into equal changes of the content's two offsets.
 * Measure reads viewport and content as spans along one axis, and the reading, moving and clamping
 * code all work from those spans. A press stores the starting offsets, each drag recomputes from
 * them, and the late step clamps again.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"

namespace eng {

namespace {
constexpr float kFits = 0.01f;  // canvas units: less hidden than this is nothing to scroll
float& Ax(Vec2& v, int axis) { return axis ? v.y : v.x; }
float Ax(const Vec2& v, int axis) { return axis ? v.y : v.x; }
}  // namespace

// Both rectangles are worked out from the current offsets, so a Measure right after a Shift or a
// drag write sees the new place. False without content, leaving `s` unset.
bool ScrollRect::Measure(int axis, Span& s) const {
  RectTransform* c = content.get();
  if (!c) return false;
  const RectTransform* vp = viewport.get();
  const Object* viewObj = vp ? vp->gameObject() : gameObject();
  const Rect v = LayoutRectOf(viewObj), r = LayoutRectOf(c->gameObject());
  s = axis ? Span{v.y, v.h, r.y, r.h} : Span{v.x, v.w, r.x, r.w};
  return true;
}

bool ScrollRect::CanScroll() const {
  for (int axis = 0; axis < 2; ++axis) {
    Span s;
    if ((axis ? vertical : horizontal) && Measure(axis, s) && s.hidden() > kFits) return true;
  }
  return false;
}

float ScrollRect::Normalized(int axis) const {
  Span s;
  if (!Measure(axis, s) || s.hidden() <= kFits) return axis ? 1.0f : 0.0f;
  return Clamp01((s.viewMin - s.contentMin) / s.hidden());
}

// The rebuild can resize the content, so it must come before Measure. With the view at 0 to 100
// and content 300 long, 200 is hidden and v = 0.25 puts the content's lower edge at -50.
void ScrollRect::SetNormalized(int axis, float v) {
  if (!content) return;
  LayoutRebuilder::ForceRebuildLayoutImmediate(content.get());
  Span s;
  if (!Measure(axis, s) || s.hidden() <= kFits) return;
  Shift(axis, (s.viewMin - Clamp01(v) * s.hidden()) - s.contentMin);
}

// Moving both offsets by the same amount keeps the size.
void ScrollRect::Shift(int axis, float delta) {
  RectTransform* c = content.get();
  if (!c || delta == 0) return;
  Ax(c->offsetMin, axis) += delta;
  Ax(c->offsetMax, axis) += delta;
}

void ScrollRect::Clamp(int axis) {
  Span s;
  if (!Measure(axis, s)) return;
  // Larger content covers the viewport; smaller content stays inside it.
  const float h = s.hidden();
  // View 0 to 100: content 300 long may start from -200 to 0, content 60 long from 0 to 40.
  const float lo = s.viewMin - std::max(h, 0.0f), hi = s.viewMin + std::max(-h, 0.0f);
  Shift(axis, std::clamp(s.contentMin, lo, hi) - s.contentMin);
}

float ScrollRect::PixelsPerUnit(int axis) const {
  // Offsets live in the rectangle space of the content's parent.
  const RectTransform* c = content.get();
  if (!c) return 1.0f;
  const Object* co = c->gameObject();
  const Canvas* cv = co->GetComponentInParent<Canvas>();
  float k = cv ? cv->scaleFactor() : 1.0f;
  if (const Object* p = co->parent())
    if (const RectTransform* prt = p->GetComponent<RectTransform>())
      k *= std::fabs(axis ? prt->toCanvas.d : prt->toCanvas.a);
  // OnDrag divides by this, so a scale near zero falls back to 1.
  return k > 1e-6f ? k : 1.0f;
}

void ScrollRect::OnPointerDown(const PointerEvent& ev) {
  RectTransform* c = content.get();
  if (!c) return;
  dragging_ = true;
  pressScreen_ = ev.position;
  startOffsetMin_ = c->offsetMin;
  startOffsetMax_ = c->offsetMax;
}

void ScrollRect::OnDrag(const PointerEvent& ev) {
  RectTransform* c = content.get();
  if (!dragging_ || !c) return;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis ? vertical : horizontal)) continue;
    Span s;
    if (!Measure(axis, s) || s.hidden() <= kFits) continue;
    const float moved = (Ax(ev.position, axis) - Ax(pressScreen_, axis)) / PixelsPerUnit(axis);
    // Counted from the press, not the last event, so overshoot cut off by Clamp doesn't build up
    // as drift.
    Ax(c->offsetMin, axis) = Ax(startOffsetMin_, axis) + moved;
    Ax(c->offsetMax, axis) = Ax(startOffsetMax_, axis) + moved;
    Clamp(axis);
  }
}

void ScrollRect::OnPointerUp(const PointerEvent&) { dragging_ = false; }

void ScrollRect::OnPointerClick(const PointerEvent& ev) {
  const Vec2 d = ev.position - pressScreen_;
  if (onTap && d.Length() <= kTapSlop) onTap(ev.position);
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  if (horizontal) Clamp(0);
  if (vertical) Clamp(1);
}

}  // namespace eng
