#pragma once
// Lays out every canvas, routes the pointer to the topmost touchable element (then to
// world colliders) and draws the interface over the world.
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Current.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneTree;
class Input;
class Renderer;
class Object;
class Canvas;
class RectTransform;

// Where a press goes that no UI element took, in world space: the runtime hands
// these to the physics world. `down` says whether something took the press.
struct WorldPress {
  std::function<bool(Vec2 world, int pointer)> down;
  std::function<void(Vec2 world, int pointer)> held;
  std::function<void(Vec2 world, int pointer)> up;
};

class UiSystem : public CurrentInstance<UiSystem> {
 public:
  void Layout(SceneTree& e);
  void RoutePointer(SceneTree& e, Input& in);
  void Draw(SceneTree& e, Renderer& r);
  void Clear() { presses_.clear(); }
  // Canvases in the order they were enabled; drawn by sorting order, ties in that order.
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

  // The topmost touchable element under a screen point (y-up), if any.
  Object* HitTest(SceneTree& e, Vec2 screen);
  // Where a tap on this object lands, in screen pixels (y-up): the centre of its UI
  // rectangle, or its world position through the camera.
  std::optional<Vec2> ScreenCentre(SceneTree& e, Object* o);
  // Where a tap on the active object of that name lands, in a screenshot's pixels from
  // its top-left corner (y down, as input scripts give them); what a script's `tap` asks.
  std::optional<Vec2> TapPoint(SceneTree& e, std::string_view name);
  WorldPress worldPress;

 private:
  std::vector<Canvas*> Canvases(SceneTree& e);
  std::vector<Canvas*> canvases_;
  // What each pointer pressed: a UI element, or the world.
  struct Press {
    Ref<Object> ui;
    bool world = false;
    Vec2 at;  // where it came down, screen pixels
  };
  std::map<int, Press> presses_;
  std::uint64_t layoutFrame_ = ~0ull;
};

}  // namespace eng
