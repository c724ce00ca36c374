/*
 * Holds the geometry of the collider shapes and hands it to the physics side. A setter that
 * accepts a value stores it and calls ShapeChanged, which remakes the fixtures if the collider is
 * in the world; otherwise the value waits until it is attached. BuildShapes then gives the sink
 * the shape in the object's local space, offset included.
 */
#include "engine/physics/Colliders.h"

#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace eng {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool AllFinite(const std::vector<Vec2>& pts) {
  for (const Vec2& p : pts)
    if (!Finite(p)) return false;
  return true;
}
}  // namespace

void BoxCollider2D::setSize(Vec2 s) {
  if (!Finite(s) || s == size_) return;
  // A negative size gives the same box as a positive one.
  size_ = {std::fabs(s.x), std::fabs(s.y)};
  ShapeChanged();
}

void BoxCollider2D::BuildShapes(ShapeSink& sink) const {
  const Vec2 h = size_ * 0.5f;
  const Vec2 o = offset();
  const Vec2 corners[4] = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}};
  sink.AddPolygon(corners, 4);
}

void CircleCollider2D::setRadius(float r) {
  if (!std::isfinite(r) || r == radius_) return;
  radius_ = std::fabs(r);
  ShapeChanged();
}

void CircleCollider2D::BuildShapes(ShapeSink& sink) const { sink.AddCircle(offset(), radius_); }

void PolygonCollider2D::setPoints(std::vector<Vec2> pts) {
  // One non-finite point rejects the whole list and the old points stay.
  if (!AllFinite(pts)) return;
  points_ = std::move(pts);
  ShapeChanged();
}

void PolygonCollider2D::BuildShapes(ShapeSink& sink) const {
  std::vector<Vec2> p = points_;
  for (Vec2& v : p) v += offset();
  sink.AddPolygon(p.data(), int(p.size()));
}

void EdgeCollider2D::setPoints(std::vector<Vec2> pts) {
  if (!AllFinite(pts)) return;
  points_ = std::move(pts);
  ShapeChanged();
}

void EdgeCollider2D::BuildShapes(ShapeSink& sink) const {
  // The offset goes onto a copy; added to `points_` itself, it would shift the line further at
  // each rebuild.
  std::vector<Vec2> p = points_;
  for (Vec2& v : p) v += offset();
  sink.AddEdges(p.data(), int(p.size()));
}

void ChainCollider2D::setPoints(std::vector<Vec2> pts) {
  if (!AllFinite(pts)) return;
  points_ = std::move(pts);
  ShapeChanged();
}

void ChainCollider2D::setLoop(bool on) {
  if (on == loop_) return;
  loop_ = on;
  ShapeChanged();
}

void ChainCollider2D::BuildShapes(ShapeSink& sink) const {
  std::vector<Vec2> p = points_;
  for (Vec2& v : p) v += offset();
  sink.AddChain(p.data(), int(p.size()), loop_);
}

}  // namespace eng
