/*
 * Sizes UI elements to their content and places them in stacks or grids. In LateUpdate the topmost
 * enabled layout component of a tree rebuilds its whole subtree in two passes: sizes are fitted
 * from the leaves up, then children are placed from the top down. Results are written into the
 * anchors and offsets of each RectTransform, and rectangles are worked out again from those on
 * demand, so a later step sees what an earlier one wrote.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace eng {

namespace {
float& Ax(Vec2& v, int axis) { return axis ? v.y : v.x; }
float Ax(const Vec2& v, int axis) { return axis ? v.y : v.x; }

// The same arithmetic as the UI system's pass: corners from anchors plus offsets.
Rect ChildRect(const RectTransform& rt, Rect parent) {
  // With a parent 200 wide at x = 0, anchors 0 and 1 and offsets 10 and -10, the child runs from
  // 10 to 190.
  const float x0 = parent.x + parent.w * rt.anchorMin.x + rt.offsetMin.x;
  const float y0 = parent.y + parent.h * rt.anchorMin.y + rt.offsetMin.y;
  const float x1 = parent.x + parent.w * rt.anchorMax.x + rt.offsetMax.x;
  const float y1 = parent.y + parent.h * rt.anchorMax.y + rt.offsetMax.y;
  return {x0, y0, x1 - x0, y1 - y0};
}

// Outside any canvas there is no layout pass; the screen is the nearest stand-in.
Rect NoCanvasRect() {
  SceneTree* e = SceneTree::TryGet();
  return e ? Rect{0, 0, float(e->screenWidth()), float(e->screenHeight())} : Rect{};
}

// Disabled components don't count, so a layout component further down takes over the rebuild when
// the ones above are switched off.
bool IsLayoutComponent(const Component* c) {
  return c->enabled() && (dynamic_cast<const LayoutGroup*>(c) || dynamic_cast<const ContentSizeFitter*>(c));
}

// One rebuild a frame per tree: the topmost layout component does the whole subtree,
// the first one on its object if there are several.
bool DrivesLayout(const Component* self) {
  const Object* o = self->gameObject();
  for (const Object* p = o->parent(); p; p = p->parent())
    for (auto& c : p->components())
      if (IsLayoutComponent(c.get())) return false;
  for (auto& c : o->components())
    if (IsLayoutComponent(c.get())) return c.get() == self;
  return false;
}

void FitSizes(Object* o) {
  if (!o->activeInHierarchy()) return;
  // Children come first, because a group's preferred size is measured from the sizes its children
  // have by then.
  for (auto& ch : o->children()) FitSizes(ch.get());
  for (auto& c : o->components())
    if (auto* f = dynamic_cast<ContentSizeFitter*>(c.get()); f && f->enabled()) f->Fit();
}

void PlaceChildren(Object* o) {
  if (!o->activeInHierarchy()) return;
  // The parent goes first here: Arrange may resize a child, and that child's own group needs the
  // new size to arrange within.
  for (auto& c : o->components())
    if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->enabled()) g->Arrange();
  for (auto& ch : o->children()) PlaceChildren(ch.get());
}
}  // namespace

// Walks up to the nearest canvas, whose rectangle starts at 0, 0, and applies anchors and offsets
// on the way back down. An object without a RectTransform passes its parent's rectangle through.
Rect LayoutRectOf(const Object* o) {
  if (!o) return NoCanvasRect();
  if (Canvas* cv = o->GetComponent<Canvas>()) {
    const Vec2 s = cv->canvasSize();
    return {0, 0, s.x, s.y};
  }
  const Rect parent = o->parent() ? LayoutRectOf(o->parent()) : NoCanvasRect();
  const RectTransform* rt = o->GetComponent<RectTransform>();
  return rt ? ChildRect(*rt, parent) : parent;
}

void SetLayoutSize(RectTransform& rt, int axis, float size) {
  const Object* o = rt.gameObject();
  const Rect parent = (o && o->parent()) ? LayoutRectOf(o->parent()) : NoCanvasRect();
  const Vec2 parentSize{parent.w, parent.h};
  const float current = Ax(parentSize, axis) * (Ax(rt.anchorMax, axis) - Ax(rt.anchorMin, axis)) +
                        Ax(rt.offsetMax, axis) - Ax(rt.offsetMin, axis);
  const float d = size - current;
  // The change is split by the pivot so that the pivot point stays put. Growing from 100 to 160
  // with pivot 0.25 moves the low edge by -15 and the high edge by +45.
  Ax(rt.offsetMin, axis) -= d * Ax(rt.pivot, axis);
  Ax(rt.offsetMax, axis) += d * (1 - Ax(rt.pivot, axis));
}

// --- LayoutGroup ---------------------------------------------------------------------

void LayoutGroup::LateUpdate() {
  if (DrivesLayout(this)) LayoutRebuilder::ForceRebuildLayoutImmediate(GetComponent<RectTransform>());
}

std::vector<LayoutGroup::Child> LayoutGroup::ActiveChildren() const {
  std::vector<Child> kids;
  const Rect own = LayoutRectOf(gameObject());
  for (auto& ch : gameObject()->children()) {
    if (!ch->activeSelf()) continue;
    RectTransform* rt = ch->GetComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = ChildRect(*rt, own);
    kids.push_back({rt, {r.w, r.h}});
  }
  return kids;
}

void LayoutGroup::Place(RectTransform& rt, float x, float yDown, Vec2 size) {
  // Both anchors go to the parent's top left corner, so y offsets are negative going down. At x
  // 10, yDown 20 and size 100 by 30, the offsets are (10, -50) and (110, -20). Any stretching
  // anchors the child had are replaced.
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.offsetMin = {x, -(yDown + size.y)};
  rt.offsetMax = {x + size.x, -yDown};
}

Vec2 LayoutGroup::AlignmentFraction() const {
  // Relies on the alignment values running row by row from the top, three to a row: 5 gives 1
  // across and 0.5 down.
  const int i = int(childAlignment);
  return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

// --- stacks --------------------------------------------------------------------------

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
  const int main = MainAxis(), cross = 1 - main;
  const auto kids = ActiveChildren();
  Vec2 r;
  // Sizes add up along the main axis, while the largest one counts across it. Widths 50 and 70 in
  // a row with spacing 10 and padding 5 on each side ask for 140.
  for (const Child& k : kids) {
    Ax(r, main) += Ax(k.size, main);
    Ax(r, cross) = std::max(Ax(r, cross), Ax(k.size, cross));
  }
  if (!kids.empty()) Ax(r, main) += spacing * float(kids.size() - 1);
  return {r.x + padding.left + padding.right, r.y + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  const int main = MainAxis(), cross = 1 - main;
  const Rect own = LayoutRectOf(gameObject());
  const Vec2 inner{own.w - padding.left - padding.right, own.h - padding.top - padding.bottom};
  const Vec2 align = AlignmentFraction();
  const auto kids = ActiveChildren();

  float total = 0;
  for (const Child& k : kids) total += Ax(k.size, main);
  if (!kids.empty()) total += spacing * float(kids.size() - 1);

  // Spare room is shared out by the alignment: 300 inside with 200 used and 0.5 starts at 50. If
  // the children don't fit, this turns negative and a centred stack spills over both ends equally.
  float along = (Ax(inner, main) - total) * Ax(align, main);
  for (const Child& k : kids) {
    Vec2 size = k.size;
    if (childStretchAcross) Ax(size, cross) = Ax(inner, cross);
    Vec2 at;
    Ax(at, main) = along;
    Ax(at, cross) = (Ax(inner, cross) - Ax(size, cross)) * Ax(align, cross);
    Place(*k.rt, padding.left + at.x, padding.top + at.y, size);
    along += Ax(size, main) + spacing;
  }
}

// --- grid ----------------------------------------------------------------------------

int GridLayoutGroup::Columns(int count, float innerWidth) const {
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return std::max(1, constraintCount);
    case Constraint::FixedRowCount: {
      const int rows = std::max(1, constraintCount);
      // Rounds up so the children fit in the given rows: 7 children in 3 rows need 3 columns.
      return std::max(1, (count + rows - 1) / rows);
    }
    case Constraint::Flexible:
      break;
  }
  const float step = cellSize.x + spacing.x;
  if (step <= 0) return std::max(1, count);
  // The last column has no gap after it, so one spacing is added before dividing: width 320 with
  // cells of 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps an exact fit from
  // rounding down.
  return std::max(1, int(std::floor((innerWidth + spacing.x + 0.001f) / step)));
}

Vec2 GridLayoutGroup::PreferredSize() const {
  const int n = int(ActiveChildren().size());
  const Rect own = LayoutRectOf(gameObject());
  // A flexible grid has no width of its own to ask for: a square block is the fairest guess.
  const int colsWide = constraint == Constraint::Flexible ? int(std::ceil(std::sqrt(float(n))))
                                                          : Columns(n, 0);
  // Height follows the columns the current width really allows, not the square guess. Columns
  // returns at least 1, so the division below is sound.
  const int cols = Columns(n, own.w - padding.left - padding.right);
  const int rows = n ? (n + cols - 1) / cols : 0;
  const float w = colsWide * cellSize.x + std::max(0, colsWide - 1) * spacing.x;
  const float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::Arrange() {
  const auto kids = ActiveChildren();
  if (kids.empty()) return;
  const int n = int(kids.size());
  const Rect own = LayoutRectOf(gameObject());
  const Vec2 inner{own.w - padding.left - padding.right, own.h - padding.top - padding.bottom};
  const int cols = Columns(n, inner.x);
  const int rows = (n + cols - 1) / cols;
  // With fewer children than columns, the block is aligned by the columns in use, not by empty
  // ones.
  const int usedCols = std::min(cols, n);
  const Vec2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
  const Vec2 align = AlignmentFraction();
  const Vec2 start{(inner.x - block.x) * align.x, (inner.y - block.y) * align.y};
  for (int i = 0; i < n; ++i) {
    const int col = i % cols, row = i / cols;
    Place(*kids[i].rt, padding.left + start.x + col * (cellSize.x + spacing.x),
          padding.top + start.y + row * (cellSize.y + spacing.y), cellSize);
  }
}

// --- fitter and rebuild ----------------------------------------------------------------

void ContentSizeFitter::Fit() {
  RectTransform* rt = GetComponent<RectTransform>();
  LayoutGroup* g = GetComponent<LayoutGroup>();
  // Without an enabled group on the same object there is nothing to measure, and the size stays as
  // it was.
  if (!rt || !g || !g->enabled()) return;
  // Width first: a flexible grid's height depends on how many columns the width allows.
  if (horizontalFit == FitMode::PreferredSize) SetLayoutSize(*rt, 0, g->PreferredSize().x);
  if (verticalFit == FitMode::PreferredSize) SetLayoutSize(*rt, 1, g->PreferredSize().y);
}

void ContentSizeFitter::LateUpdate() {
  if (DrivesLayout(this)) LayoutRebuilder::ForceRebuildLayoutImmediate(GetComponent<RectTransform>());
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt || !rt->gameObject()) return;
  Object* o = rt->gameObject();
  // Fitting must finish before placing, since Arrange aligns children within the size its object
  // ends up with.
  FitSizes(o);
  PlaceChildren(o);
}

}  // namespace eng
