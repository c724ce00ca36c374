/*
 * Places an arrow at the view's edge by casting a ray from the camera's centre towards the
 * camera's focus, and hides it when there is nothing to point at. Visibility is settled first, and
 * the bounce clock advances only while the arrow shows.
 */
#include "game/missions/markers/TargetArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraFollow.h"
#include "engine/core/Object.h"
#include "engine/render/WorldRenderer.h"
#include "engine/runtime/Engine.h"

namespace kr {

void TargetArrow::LateUpdate() {
  eng::Object* pic = picture.get();
  if (!pic) return;
  eng::CameraFollow* f = follow.get();
  eng::Camera* cam = eng::Camera::main();
  const eng::Object* goal = f ? f->focus.get() : nullptr;
  const bool show = goal && cam && f->isActiveAndEnabled() && !f->FocusInView();
  if (show != showing_) {
    showing_ = show;
    pic->SetActive(show);
  }
  if (!show) return;
  clock_ += eng::Time::deltaTime();
  const eng::Vec2 c = cam->transform().position();
  const eng::Vec2 half = f->viewHalfSize();
  eng::Vec2 d = goal->transform().position() - c;
  const float len = d.Length();
  // A goal at the view's centre has no direction, and dividing by its length would blow up.
  if (len < 1e-4f) return;
  d = d * (1.0f / len);
  // Where the line from the middle leaves the view, pulled in by the inset.
  const float hx = std::max(0.1f, half.x - inset), hy = std::max(0.1f, half.y - inset);
  // The nearer border wins: with hx 6, hy 3 and d (0.8, 0.6) the distances are 7.5 and 5, so the
  // tip rests at (4, 3).
  const float t = std::min(std::fabs(d.x) > 1e-4f ? hx / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-4f ? hy / std::fabs(d.y) : 1e9f);
  const float hop = bounce * std::fabs(std::sin(clock_ * 3.1415927f / std::max(0.05f, period)));
  pic->transform().setPosition(c + d * (t + hop));
  // The picture points down: turn its -y onto the direction.
  pic->transform().setRotation(std::atan2(d.y, d.x) * eng::kRad2Deg + 90.0f);
}

}  // namespace kr
