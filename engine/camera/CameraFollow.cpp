#include "engine/camera/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/render/WorldRenderer.h"

namespace eng {

namespace {
// Zooms in this much beyond an exact fit, so rounding never lets an edge pixel of
// the world outside the bounds show.
constexpr float kFitMargin = 1.0001f;

float ClampAxis(float p, float lo, float hi) { return lo > hi ? (lo + hi) * 0.5f : std::clamp(p, lo, hi); }
}  // namespace

Camera* CameraFollow::Cam() { return camera ? camera.get() : Camera::main(); }

void CameraFollow::ApplyView(Camera& cam) {
  if (!owning_ || owned_.get() != &cam) {
    owning_ = true;
    owned_ = &cam;
    savedPos_ = cam.transform().position();
    savedOrtho_ = cam.orthographicSize;
    savedMinHalfWidth_ = cam.minHalfWidth;
  }
  SceneTree& e = SceneTree::Get();
  const float w = float(std::max(1, e.screenWidth())), h = float(std::max(1, e.screenHeight()));
  const float ortho = orthographicSize > 0 ? orthographicSize : savedOrtho_;
  const float least = minHalfWidth > 0 ? minHalfWidth : savedMinHalfWidth_;

  // Pixels per world unit as the camera would pick them, then more where the bounds
  // are narrower or lower than that view.
  float ppu = h / (2.0f * std::max(0.001f, ortho));
  if (least > 0) ppu = std::min(ppu, w / (2.0f * least));
  // Target and focus framed together, where the usual view would leave the focus
  // out and zooming out that far is allowed.
  framing_ = false;
  if (Object* t = target.get(); t && focus)
    if (Object* f = focus.get()) {
      const Vec2 a = t->transform().position() + offset, b = f->transform().position();
      half_ = {w / (2.0f * ppu), h / (2.0f * ppu)};
      const Vec2 usual = Clamp(a);
      const bool shown = std::fabs(b.x - usual.x) <= half_.x - kFocusShown && std::fabs(b.y - usual.y) <= half_.y - kFocusShown;
      const float needX = std::fabs(a.x - b.x) * 0.5f + kFocusMargin;
      const float needY = std::fabs(a.y - b.y) * 0.5f + kFocusMargin;
      const float fit = std::min(w / (2.0f * needX), h / (2.0f * needY));
      if (!shown && fit >= ppu / kMaxZoomOut) {
        ppu = std::min(ppu, fit);
        framing_ = true;
      }
    }
  const Vec2 size = boundsMax - boundsMin;
  if (size.x > 0) ppu = std::max(ppu, w / size.x * kFitMargin);
  if (size.y > 0) ppu = std::max(ppu, h / size.y * kFitMargin);

  cam.orthographicSize = h / (2.0f * ppu);
  cam.minHalfWidth = 0;
  half_ = {w / (2.0f * ppu), h / (2.0f * ppu)};
}

Vec2 CameraFollow::Clamp(Vec2 p) const {
  return {ClampAxis(p.x, boundsMin.x + half_.x, boundsMax.x - half_.x),
          ClampAxis(p.y, boundsMin.y + half_.y, boundsMax.y - half_.y)};
}

Vec2 CameraFollow::Goal() const {
  if (Object* t = target.get()) {
    const Vec2 at = t->transform().position() + offset;
    if (Object* f = focus.get(); f && framing_) return (at + f->transform().position()) * 0.5f;
    return at;
  }
  return owned_ ? owned_.get()->transform().position() : Vec2{};
}

bool CameraFollow::FocusInView() const {
  const Object* f = focus.get();
  if (!f || !owned_) return false;
  const Vec2 c = owned_.get()->transform().position(), p = f->transform().position();
  return std::fabs(p.x - c.x) <= half_.x && std::fabs(p.y - c.y) <= half_.y;
}

void CameraFollow::Snap() {
  Camera* cam = Cam();
  if (!cam) return;
  ApplyView(*cam);
  cam->transform().setPosition(Clamp(Goal()));
}

void CameraFollow::LateUpdate() {
  Camera* cam = Cam();
  if (!cam) return;
  const bool first = !owning_ || owned_.get() != cam;
  ApplyView(*cam);
  const Vec2 goal = Clamp(Goal());
  Vec2 c = cam->transform().position();
  if (first || smoothTime <= 0) {
    c = goal;
  } else {
    // Exponential approach: about 95 % of the gap is closed after smoothTime.
    const float k = 1.0f - std::exp(-3.0f * Time::deltaTime() / smoothTime);
    c += (goal - c) * k;
  }
  cam->transform().setPosition(Clamp(c));
}

void CameraFollow::OnDisable() {
  if (!owning_) return;
  owning_ = false;
  if (Camera* cam = owned_.get()) {
    cam->transform().setPosition(savedPos_);
    cam->orthographicSize = savedOrtho_;
    cam->minHalfWidth = savedMinHalfWidth_;
  }
  owned_.reset();
}

}  // namespace eng
