#pragma once
// Automatic layout: groups that stack or grid their children, a fitter that sizes an
// element to what its group needs, and an immediate rebuild.
//
// Layout components only write anchors and offsets; the UI system's own pass turns
// those into rectangles as usual. They run once a frame in the late step, driven by
// the topmost layout component of each tree, and whenever ForceRebuildLayoutImmediate
// is called. A rebuild works in two sweeps over the subtree:
//   1. sizes, children first: every ContentSizeFitter takes its group's preferred size;
//   2. places, parents first: every layout group arranges its active children.
// Children are placed by their top-left corner (anchored to the group's top-left), so
// their pivots stay free for scaling tweens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Object;
class RectTransform;

// Inner margins of a group, in canvas units.
struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Where a block smaller than its group sits inside it.
enum class ChildAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// The rectangle the layout pass gives this object, worked out now from the anchors
// and offsets up to its canvas (layout space: y-up, before any transform scale).
// An object without a RectTransform has its parent's rectangle.
Rect LayoutRectOf(const Object* o);

// Resizes along one axis (0 = x, 1 = y) so the laid-out size becomes `size`,
// keeping the pivot where it is, whatever the anchors.
void SetLayoutSize(RectTransform& rt, int axis, float size);

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  // The size the group needs for its active children, padding included.
  virtual Vec2 PreferredSize() const = 0;
  // Sets the anchors and offsets of the active children. Called by the rebuild.
  virtual void Arrange() = 0;

  void LateUpdate() override;

 protected:
  struct Child {
    RectTransform* rt;
    Vec2 size;  // its current laid-out size
  };
  std::vector<Child> ActiveChildren() const;
  // Puts a child's corners at a box measured from the group's top-left corner (x right, y down).
  static void Place(RectTransform& rt, float x, float yDown, Vec2 size);
  // 0, 0.5 or 1: how far along the free space the block goes, per axis (x from left, y from top).
  Vec2 AlignmentFraction() const;
};

// Stacks children along one axis in order; the shared code of the two stacks.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // Stretch each child across the stack to the group's inner size (the width of a
  // vertical stack, the height of a horizontal one); otherwise children keep their size.
  bool childStretchAcross = false;

  Vec2 PreferredSize() const override;
  void Arrange() override;

 protected:
  virtual int MainAxis() const = 0;  // 0 = left to right, 1 = top to bottom
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  KR_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 protected:
  int MainAxis() const override { return 1; }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  KR_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 protected:
  int MainAxis() const override { return 0; }
};

// Cells of one size, filled row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
  KR_COMPONENT(GridLayoutGroup, LayoutGroup)
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  Vec2 PreferredSize() const override;
  void Arrange() override;

 private:
  // Flexible: as many as fit the group's inner width.
  int Columns(int count, float innerWidth) const;
};

// Sizes its own element to the preferred size of the layout group on the same object
// (nothing to measure without one).
class ContentSizeFitter : public Component {
  KR_COMPONENT(ContentSizeFitter, Component)
 public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Fit();
  void LateUpdate() override;
};

class LayoutRebuilder {
 public:
  // Sizes and places everything under `rt` now (null or inactive: nothing).
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
};

}  // namespace eng
