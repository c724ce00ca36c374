#pragma once
// Lays out every canvas, routes the pointer to the topmost touchable element (then to
// world colliders) and draws the interface over the world.
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Engine;
class Renderer;
class Object;
class Canvas;
class RectTransform;

class UiSystem {
 public:
  void Layout(Engine& e);
  void RoutePointer(Engine& e);
  void Draw(Engine& e, Renderer& r);
  void Clear() { presses_.clear(); }
  // Canvases in the order they were enabled; drawn by sorting order, ties in that order.
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

  // The topmost touchable element under a screen point (y-up), if any.
  Object* HitTest(Engine& e, Vec2 screen);
  // Where a tap on this object lands, in screen pixels (y-up): the centre of its UI
  // rectangle, or its world position through the camera.
  std::optional<Vec2> ScreenCentre(Engine& e, Object* o);

 private:
  std::vector<Canvas*> Canvases(Engine& e);
  std::vector<Canvas*> canvases_;
  // What each pointer pressed: a UI element, or the world.
  struct Press {
    Ref<Object> ui;
    bool world = false;
  };
  std::map<int, Press> presses_;
  std::uint64_t layoutFrame_ = ~0ull;
};

}  // namespace eng
