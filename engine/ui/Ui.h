#pragma once
// The interface canvas and its elements. UI space is y-up in canvas units: the
// canvas is scaled so that a 1280x720 reference layout fits the screen, and
// anchors keep controls on screen at any size and aspect.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerHandler.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class Renderer;

// Anchors (normalised in the parent's rectangle), pivot and offsets of the corners.
class RectTransform : public Component {
  KR_COMPONENT(RectTransform, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offsetMin{-50, -50}, offsetMax{50, 50};

  // Anchored at one point: `pos` is where the pivot sits relative to the anchor.
  void SetAnchoredBox(Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot_ = {0.5f, 0.5f});
  // Stretched between two anchors with margins (left, bottom) and (right, top).
  void SetStretch(Vec2 aMin, Vec2 aMax, Vec2 marginMin = {0, 0}, Vec2 marginMax = {0, 0});
  Vec2 sizeDelta() const { return offsetMax - offsetMin; }
  void SetSize(Vec2 size);  // keeps the pivot where it is

  // Layout results, filled by the UI system each frame (canvas units, y-up).
  Rect rect;            // before this element's own scale
  Affine toCanvas;      // rect space -> canvas units, with all scales and moves
  Rect ScreenRect() const;  // the drawn rectangle in screen pixels (y-up)
};

// The root of an interface tree.
class Canvas : public Component {
  KR_COMPONENT(Canvas, Component)
 public:
  int sortingOrder = 0;
  Vec2 referenceResolution{1280, 720};
  float scaleFactor() const;       // screen pixels per canvas unit
  Vec2 canvasSize() const;         // the screen in canvas units
  // Enabled canvases are known to the UI system, so no frame searches the scene.
  void OnEnable() override;
  void OnDisable() override;
};

// Opacity and touch switch of a subtree. Shown: alpha 1 and touches on.
class CanvasGroup : public Component {
  KR_COMPONENT(CanvasGroup, Component)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  void Show() { alpha = 1; interactable = blocksRaycasts = true; }
  void Hide() { alpha = 0; interactable = blocksRaycasts = false; }
};

// Effective group values at an object: alpha multiplies, switches combine.
struct GroupState {
  float alpha = 1;
  bool touchable = true;
  bool interactable = true;
};
GroupState EffectiveGroup(const Object* o);

class Graphic : public Fadable {
 public:
  Color color = Color::White();
  float opacity() const override { return color.a; }
  void setOpacity(float a) override { color.a = a; }
  bool raycastTarget = true;
  // false: a fully transparent graphic lets touches through (the fade overlay).
  bool raycastWhenTransparent = true;
  virtual void DrawUi(Renderer& r, const RectTransform& rt, float alpha) = 0;
};

// Drops a darker copy of the graphic on its object, offset by `effectDistance`.
class Shadow : public Component {
  KR_COMPONENT(Shadow, Component)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{3, -3};
};

class Image : public Graphic {
  KR_COMPONENT(Image, Graphic)
 public:
  SpritePtr sprite;
  bool preserveAspect = false;
  void DrawUi(Renderer& r, const RectTransform& rt, float alpha) override;
};

class RawImage : public Graphic {
  KR_COMPONENT(RawImage, Graphic)
 public:
  std::shared_ptr<Texture> texture;
  void DrawUi(Renderer& r, const RectTransform& rt, float alpha) override;
};

class Text : public Graphic {
  KR_COMPONENT(Text, Graphic)
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 40;  // canvas units
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bestFit = true;  // shrink to fit the rectangle, never below minSize
  int minSize = 14;
  void DrawUi(Renderer& r, const RectTransform& rt, float alpha) override;
};

class Button : public Component, public PointerHandler {
  KR_COMPONENT(Button, Component)
 public:
  bool interactable = true;
  // Handlers attached at run time (the scene's own bindings are attached the same way).
  void AddListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick_.clear(); }
  // Runs the click handlers, as a completed press does.
  void Click();
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 private:
  bool IsInteractable() const;
  std::vector<std::function<void()>> onClick_;
  bool pressed_ = false;
};

}  // namespace eng
