#pragma once
// A scroll view: the content slides inside the viewport when dragged, never past its
// edges. Content that fits the viewport does not scroll.
//
// Normalised positions: vertical 1 = the content's top at the viewport's top, 0 = its
// bottom at the viewport's bottom; horizontal 0 = left edges together, 1 = right edges.
// The content is moved through its offsets, so its own position and scale stay free
// for tweens. Nothing is clipped: the viewport shows whatever the content draws.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/core/Ref.h"

namespace eng {

class RectTransform;

class ScrollRect : public Component, public PointerHandler {
  KR_COMPONENT(ScrollRect, Component)
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // absent: this object's own rectangle
  bool horizontal = false;
  bool vertical = true;
  // A press let go on the view no farther than kTapSlop screen pixels from where it
  // came down is a tap, not a drag: this is told where (screen pixels, y-up).
  std::function<void(Vec2)> onTap;
  static constexpr float kTapSlop = 12.0f;

  // Read from the current anchors and offsets. Content that fits reads 1 (vertical)
  // and 0 (horizontal): already at its start.
  float verticalNormalizedPosition() const { return Normalized(1); }
  float horizontalNormalizedPosition() const { return Normalized(0); }
  // Clamped to 0..1; the content's own layout is rebuilt first so a list filled this
  // frame lands where asked. Content that fits stays where it is.
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }

  bool dragging() const { return dragging_; }
  // Its content is larger than the viewport along an axis it scrolls on.
  bool CanScroll() const;

  void OnPointerDown(const PointerEvent& ev) override;
  void OnDrag(const PointerEvent& ev) override;
  void OnPointerUp(const PointerEvent& ev) override;
  void OnPointerClick(const PointerEvent& ev) override;
  // Content that changed size since the last frame is pulled back inside its limits.
  void LateUpdate() override;

 private:
  struct Span {
    float viewMin, viewSize, contentMin, contentSize;
    float hidden() const { return contentSize - viewSize; }
  };
  bool Measure(int axis, Span& s) const;
  float Normalized(int axis) const;
  void SetNormalized(int axis, float v);
  void Shift(int axis, float delta);
  void Clamp(int axis);
  float PixelsPerUnit(int axis) const;

  bool dragging_ = false;
  Vec2 pressScreen_;
  Vec2 startOffsetMin_, startOffsetMax_;
};

}  // namespace eng
