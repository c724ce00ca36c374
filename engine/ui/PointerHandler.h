#pragma once
// What a component hears of the canvas's pointers, by deriving from PointerHandler
// beside Component: the topmost touchable element under a press whose object (or a
// parent's) has an enabled handler gets the press, its drags and its release,
// wherever that happens, and a click when the release is over it again.
#include "engine/core/Math.h"

namespace eng {

// A pointer event in screen pixels (y-up, origin lower-left, like world space).
struct PointerEvent {
  Vec2 position;
  Vec2 pressPosition;
  int pointer = 0;  // which pointer (0: the mouse or first finger)
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}  // to the pressed element, wherever released
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
};

}  // namespace eng
