#pragma once
// The collider shapes: box, circle, polygon, edge and chain.
//
// Edges and chains are lines without an inside. An EdgeCollider2D holds on both
// sides of its line. A ChainCollider2D is one smooth line (bodies slide along it
// without catching on the joints) that holds on ONE side only: the right-hand side
// of the walk from the first point to the last. So a ground surface is listed from
// right to left (bodies rest on top), and a closed loop listed counter-clockwise is
// solid from outside. A mirrored object (negative scale) keeps the held side where
// the picture shows it.
#include <vector>

#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D : public Collider2D {
  KR_COMPONENT(BoxCollider2D, Collider2D)
 public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);

 protected:
  void BuildShapes(ShapeSink& sink) const override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  KR_COMPONENT(CircleCollider2D, Collider2D)
 public:
  // Scaled by the larger of the object's two scale factors.
  float radius() const { return radius_; }
  void setRadius(float r);

 protected:
  void BuildShapes(ShapeSink& sink) const override;

 private:
  float radius_ = 0.5f;
};

// Any simple polygon, convex or not, in either winding.
class PolygonCollider2D : public Collider2D {
  KR_COMPONENT(PolygonCollider2D, Collider2D)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> pts);

 protected:
  void BuildShapes(ShapeSink& sink) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// A line of segments through the points, solid on both sides.
class EdgeCollider2D : public Collider2D {
  KR_COMPONENT(EdgeCollider2D, Collider2D)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> pts);

 protected:
  void BuildShapes(ShapeSink& sink) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

// A smooth one-sided line (see the top of this file for which side holds).
class ChainCollider2D : public Collider2D {
  KR_COMPONENT(ChainCollider2D, Collider2D)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> pts);
  // Closes the chain from the last point back to the first.
  bool loop() const { return loop_; }
  void setLoop(bool on);

 protected:
  void BuildShapes(ShapeSink& sink) const override;

 private:
  std::vector<Vec2> points_;
  bool loop_ = false;
};

}  // namespace eng
