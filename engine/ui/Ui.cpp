/*
 * Turns anchors, offsets and canvas settings into boxes, and draws the elements as screen-space
 * quads and text. Drawing and ScreenRect read the rect and toCanvas that the layout pass stored,
 * so that pass must have run first. Those values are in canvas units; the canvas scale factor is
 * applied last to reach pixels. Group state is not stored but gathered from the ancestors whenever
 * it is asked for.
 */
#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void RectTransform::SetAnchoredBox(Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pv) {
  anchorMin = anchorMax = anchor;
  pivot = pv;
  // A 200x100 box with pivot (0.5, 1) at (0, -20) gets corners (-100, -120) and (100, -20), so its
  // top centre is at the given position.
  offsetMin = {pos.x - size.x * pv.x, pos.y - size.y * pv.y};
  offsetMax = {pos.x + size.x * (1 - pv.x), pos.y + size.y * (1 - pv.y)};
}

void RectTransform::SetStretch(Vec2 aMin, Vec2 aMax, Vec2 marginMin, Vec2 marginMax) {
  anchorMin = aMin;
  anchorMax = aMax;
  offsetMin = marginMin;
  // Offsets point right and up from their anchor, so a positive right or top margin has to be
  // negated to move the corner inward.
  offsetMax = {-marginMax.x, -marginMax.y};
}

void RectTransform::SetSize(Vec2 size) {
  // The size here is the difference of the offsets, which equals the laid-out size only when both
  // anchors coincide. Growing from 100 to 140 with pivot 0.25 moves the low side by -10 and the
  // high side by 30.
  const Vec2 old = sizeDelta();
  const Vec2 d = size - old;
  offsetMin = {offsetMin.x - d.x * pivot.x, offsetMin.y - d.y * pivot.y};
  offsetMax = {offsetMax.x + d.x * (1 - pivot.x), offsetMax.y + d.y * (1 - pivot.y)};
}

Rect RectTransform::ScreenRect() const {
  Canvas* c = gameObject()->GetComponentInParent<Canvas>();
  const float s = c ? c->scaleFactor() : 1.0f;
  Vec2 a = toCanvas.Apply({rect.x, rect.y});
  Vec2 b = toCanvas.Apply({rect.x + rect.w, rect.y + rect.h});
  // A negative scale swaps the corners, so the smaller coordinate and the absolute difference keep
  // the rectangle's size positive.
  return {std::min(a.x, b.x) * s, std::min(a.y, b.y) * s, std::fabs(b.x - a.x) * s, std::fabs(b.y - a.y) * s};
}

float Canvas::scaleFactor() const {
  SceneTree& e = SceneTree::Get();
  // The smaller ratio wins so the whole reference area fits: 1920x1440 gives min(1.5, 2) = 1.5 and
  // a canvas of 1280x960. The floor keeps canvasSize from dividing by zero.
  return std::max(0.01f, std::min(e.screenWidth() / referenceResolution.x, e.screenHeight() / referenceResolution.y));
}

void Canvas::OnEnable() {
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(this);
}
void Canvas::OnDisable() {
  if (UiSystem* ui = UiSystem::Current()) ui->RemoveCanvas(this);
}

Vec2 Canvas::canvasSize() const {
  SceneTree& e = SceneTree::Get();
  const float s = scaleFactor();
  return {e.screenWidth() / s, e.screenHeight() / s};
}

GroupState EffectiveGroup(const Object* o) {
  GroupState g;
  for (; o; o = o->parent()) {
    for (auto& c : o->components()) {
      auto* cg = dynamic_cast<CanvasGroup*>(c.get());
      // A disabled group has no effect, but the walk goes on to the groups above it.
      if (!cg || !cg->enabled()) continue;
      g.alpha *= cg->alpha;
      g.touchable = g.touchable && cg->blocksRaycasts;
      g.interactable = g.interactable && cg->interactable;
    }
  }
  return g;
}

namespace {
// Screen quad of a canvas-space rectangle under an element's transform.
void Corners(const RectTransform& rt, Rect r, float scale, Vec2 out[4]) {
  // Lower left, lower right, upper right, upper left: the uv arrays below follow the same order
  // and must change with it.
  const Vec2 c[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  for (int i = 0; i < 4; ++i) out[i] = rt.toCanvas.Apply(c[i]) * scale;
}

float CanvasScale(const Component& c) {
  Canvas* cv = c.gameObject()->GetComponentInParent<Canvas>();
  return cv ? cv->scaleFactor() : 1.0f;
}

Color Faded(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

bool PressedButton(const Component& c) {
  Button* b = c.GetComponent<Button>();
  return b && b->pressed();
}
}  // namespace

void Image::DrawUi(Renderer& r, const RectTransform& rt, float alpha) {
  const float s = CanvasScale(*this);
  Rect area = rt.rect;
  Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  if (sprite && sprite->texture) {
    const Texture& t = *sprite->texture;
    const float u0 = sprite->rect.x / t.width(), u1 = (sprite->rect.x + sprite->rect.w) / t.width();
    // The sprite's rectangle is measured from the texture's bottom while v runs downwards. With a
    // height of 256, y = 64 and h = 128, v0 is 0.25 at the sprite's top and v1 is 0.75 at its
    // bottom.
    const float v0 = 1.0f - (sprite->rect.y + sprite->rect.h) / t.height(), v1 = 1.0f - sprite->rect.y / t.height();
    uv[0] = {u0, v1}; uv[1] = {u1, v1}; uv[2] = {u1, v0}; uv[3] = {u0, v0};
    if (preserveAspect && sprite->rect.h > 0 && area.h > 0) {
      const float want = sprite->rect.w / sprite->rect.h;
      // Shrinks the side that is too long and shares out the spare room by the pivot: a square
      // sprite in a 300x100 area becomes 100 wide and, with pivot 0.5, moves right by 100.
      if (area.w / area.h > want) {
        float w = area.h * want;
        area.x += (area.w - w) * rt.pivot.x;
        area.w = w;
      } else {
        float h = area.w / want;
        area.y += (area.h - h) * rt.pivot.y;
        area.h = h;
      }
    }
  }
  Color c = color;
  if (PressedButton(*this)) c = {c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, c.a};
  Texture* tex = sprite ? sprite->texture.get() : nullptr;
  Vec2 p[4];
  // Drawn before the image so that it lies underneath. The offset is added in canvas units, so the
  // element's own transform scales it too.
  if (Shadow* sh = GetComponent<Shadow>(); sh && sh->enabled()) {
    Rect off = area;
    off.x += sh->effectDistance.x;
    off.y += sh->effectDistance.y;
    Corners(rt, off, s, p);
    // The image's own opacity is multiplied in, so the shadow fades along with it.
    r.DrawQuad(tex, p, uv, Faded(sh->effectColor, alpha * c.a));
  }
  Corners(rt, area, s, p);
  r.DrawQuad(tex, p, uv, Faded(c, alpha));
}

void RawImage::DrawUi(Renderer& r, const RectTransform& rt, float alpha) {
  if (!texture) return;
  Vec2 p[4];
  Corners(rt, rt.rect, CanvasScale(*this), p);
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  r.DrawQuad(texture.get(), p, uv, Faded(color, alpha));
}

void Text::DrawUi(Renderer& r, const RectTransform& rt, float alpha) {
  if (text.empty()) return;
  const float s = CanvasScale(*this);
  Vec2 p[4];
  Corners(rt, rt.rect, s, p);
  Rect sr{p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y};
  // Pixels per canvas unit, including the element's vertical scale. Font sizes and the shadow
  // offset both need it because the text rectangle is already in pixels.
  const float k = s * std::fabs(rt.toCanvas.d);
  const int px = std::max(1, int(fontSize * k));
  const int minPx = std::max(1, int(minSize * k));
  if (Shadow* sh = GetComponent<Shadow>(); sh && sh->enabled()) {
    Rect off = sr;
    off.x += sh->effectDistance.x * k;
    off.y += sh->effectDistance.y * k;
    r.DrawText(text, off, px, Faded(sh->effectColor, alpha * color.a), alignment, bestFit, minPx);
  }
  r.DrawText(text, sr, px, Faded(color, alpha), alignment, bestFit, minPx);
}

bool Button::IsInteractable() const { return interactable && EffectiveGroup(gameObject()).interactable; }

void Button::Click() {
  auto handlers = onClick_;  // a handler may change the list
  for (auto& h : handlers) h();
}

void Button::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }
void Button::OnPointerUp(const PointerEvent&) { pressed_ = false; }
// Checked again at release, because the button or a group above it may have been switched off
// since the press.
void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) Click();
}

}  // namespace eng
