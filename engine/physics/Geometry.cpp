// Polygon helpers for the shape sink: Box2D takes only small convex polygons and
// rejects points it cannot tell apart, so colliders' outlines are cleaned and, when
// concave or large, cut into triangles first.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace eng {

namespace {
// Points nearer than this count as one; by default Box2D's slop is 0.005 m.
constexpr float kWeld = b2_linearSlop;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. With o (0,0), a (1,0) and b (0,1) it gives 1.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Needs a, b, c counter-clockwise. Points on the border count as inside, so a vertex touching a
// candidate ear blocks it.
bool InTriangle(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b, const b2Vec2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
}  // namespace

// Compacts the list in place, keeping order. Each point is measured against the last one kept, not
// its neighbour in the input: of x = 0, 0.003 and 0.006, the middle one goes and the last stays.
void WeldPoints(std::vector<b2Vec2>& pts, bool loop) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
    if (w > 0 && b2Distance(pts[i], pts[w - 1]) < kWeld) continue;
    pts[w++] = pts[i];
  }
  pts.resize(w);
  // In a loop the last point also borders the first. Points go from the back so the start stays
  // put; the list may shrink to one point, so callers check the size afterwards.
  if (loop)
    while (pts.size() > 1 && b2Distance(pts.back(), pts.front()) < kWeld) pts.pop_back();
}

// Shoelace sum, positive for a counter-clockwise outline: the unit square walked that way sums to
// 2 and gives 1.
float SignedArea(const std::vector<b2Vec2>& pts) {
  float a = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const b2Vec2& p = pts[i];
    const b2Vec2& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a * 0.5f;
}

// Convex when every real turn goes the same way, whichever way the outline winds. Nearly straight
// corners have no say, and an outline with nothing else is refused.
bool IsConvex(const std::vector<b2Vec2>& pts) {
  const std::size_t n = pts.size();
  if (n < 3) return false;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float c = Cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
    if (std::fabs(c) < 1e-9f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return sign != 0;
}

// Ear clipping: cuts off one convex corner holding no other vertex, then scans again. Writes
// counter-clockwise triples, at most n - 2 of them. `out` is cleared before the input is copied,
// so the two must be different vectors.
void Triangulate(const std::vector<b2Vec2>& input, std::vector<b2Vec2>& out) {
  out.clear();
  std::vector<b2Vec2> p = input;
  if (p.size() < 3) return;
  // The turn test and InTriangle below both assume counter-clockwise order.
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  std::vector<int> idx(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) idx[i] = int(i);
  // A self-crossing outline has no ears left at some point: stop rather than loop.
  int guard = int(idx.size() * idx.size()) + 8;
  while (idx.size() > 3 && guard-- > 0) {
    const std::size_t n = idx.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n; ++i) {
      const b2Vec2& a = p[std::size_t(idx[(i + n - 1) % n])];
      const b2Vec2& b = p[std::size_t(idx[i])];
      const b2Vec2& c = p[std::size_t(idx[(i + 1) % n])];
      const float turn = Cross(a, b, c);
      if (turn <= 1e-9f) {
        if (std::fabs(turn) <= 1e-9f) {  // a straight run: drop the middle point
          idx.erase(idx.begin() + long(i));
          clipped = true;
          break;
        }
        // A reflex corner cannot be an ear.
        continue;
      }
      bool ear = true;
      for (std::size_t j = 0; j < n && ear; ++j) {
        // The ear's own corners lie on its border and would count as inside.
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        if (InTriangle(p[std::size_t(idx[j])], a, b, c)) ear = false;
      }
      if (!ear) continue;
      out.push_back(a);
      out.push_back(b);
      out.push_back(c);
      idx.erase(idx.begin() + long(i));
      clipped = true;
      break;
    }
    // The triangles found so far stay in `out`; the uncut rest is left uncovered.
    if (!clipped) break;
  }
  if (idx.size() == 3) {
    const b2Vec2& a = p[std::size_t(idx[0])];
    const b2Vec2& b = p[std::size_t(idx[1])];
    const b2Vec2& c = p[std::size_t(idx[2])];
    if (Cross(a, b, c) > 1e-9f) {
      out.push_back(a);
      out.push_back(b);
      out.push_back(c);
    }
  }
}

// --- ShapeSink -------------------------------------------------------------------------

ShapeSink::ShapeSink(Collider2D& c, b2Body* body, const Affine& toBody) : c_(c), body_(body), p_(toBody) {
  def_.density = c.density_;
  def_.friction = c.friction_;
  def_.restitution = c.bounciness_;
  def_.isSensor = c.isTrigger_;
  // The cast keeps the low 16 bits. The full mask and group 0 leave the filtering to the other
  // fixture's mask.
  def_.filter.categoryBits = std::uint16_t(c.layer());
  def_.filter.maskBits = 0xffff;
  def_.filter.groupIndex = 0;
  def_.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // A negative determinant means the transform flips the shape: a = -1, d = 1 with no shear gives
  // -1.
  mirrored_ = (p_.a * p_.d - p_.b * p_.c) < 0;
}

// CreateFixture clones the shape, so callers can pass one from their stack.
void ShapeSink::Emit(const b2Shape& s) {
  def_.shape = &s;
  if (b2Fixture* f = body_->CreateFixture(&def_)) c_.fixtures_.push_back(f);
}

void ShapeSink::AddCircle(Vec2 centre, float radius) {
  const float sx = std::sqrt(p_.a * p_.a + p_.b * p_.b);
  const float sy = std::sqrt(p_.c * p_.c + p_.d * p_.d);
  // A circle stays a circle under uneven scale, taking the larger factor: radius 0.5 scaled by (2,
  // 3) becomes 1.5.
  const float r = std::fabs(radius) * std::max(sx, sy);
  // Written as a negated comparison so that NaN is turned away too.
  if (!(r > 1e-4f) || !std::isfinite(r)) return;  // scaled to nothing: no shape until it grows back
  b2CircleShape s;
  s.m_p = ToB2(p_.Apply(centre));
  s.m_radius = r;
  Emit(s);
}

// Takes points already in the body's space, unlike the other Add methods, which apply p_
// themselves.
void ShapeSink::AddConvex(const b2Vec2* pts, int n) {
  // Box2D quietly turns a polygon it cannot use into a unit box, so check first.
  std::vector<b2Vec2> v(pts, pts + n);
  WeldPoints(v, true);
  // At the default slop the least area is 0.0001 square metres, which drops slivers from
  // Triangulate as well.
  if (v.size() < 3 || std::fabs(SignedArea(v)) < 4 * b2_linearSlop * b2_linearSlop) return;
  b2PolygonShape s;
  s.Set(v.data(), int(v.size()));
  Emit(s);
}

void ShapeSink::AddPolygon(const Vec2* pts, int n) {
  std::vector<b2Vec2> v;
  // A negative count would otherwise turn into a huge size.
  v.reserve(std::size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) v.push_back(ToB2(p_.Apply(pts[i])));
  WeldPoints(v, true);
  if (v.size() < 3) return;
  // A convex outline within Box2D's vertex limit stays one fixture; anything else costs one per
  // triangle, up to eight for ten points.
  if (v.size() <= std::size_t(b2_maxPolygonVertices) && IsConvex(v)) {
    AddConvex(v.data(), int(v.size()));
    return;
  }
  std::vector<b2Vec2> tris;
  Triangulate(v, tris);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) AddConvex(&tris[i], 3);
}

// Each segment becomes its own two-sided fixture, so it holds from both faces and the order of the
// points does not matter.
void ShapeSink::AddEdges(const Vec2* pts, int n) {
  std::vector<b2Vec2> v;
  for (int i = 0; i < n; ++i) v.push_back(ToB2(p_.Apply(pts[i])));
  WeldPoints(v, false);
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    b2EdgeShape s;
    s.SetTwoSided(v[i], v[i + 1]);
    Emit(s);
  }
}

void ShapeSink::AddChain(const Vec2* pts, int n, bool loop) {
  std::vector<b2Vec2> v;
  for (int i = 0; i < n; ++i) v.push_back(ToB2(p_.Apply(pts[i])));
  // Mirroring reverses the walk, which would move the held side to the other face.
  if (mirrored_) std::reverse(v.begin(), v.end());
  WeldPoints(v, loop);
  // Chain segments collide on one side only, chosen by the order of the points.
  b2ChainShape s;
  if (loop) {
    if (v.size() < 3) return;
    s.CreateLoop(v.data(), int(v.size()));
  } else {
    if (v.size() < 2) return;
    // Ghost points continue the end segments straight on, so nothing catches on the ends.
    const b2Vec2 prev = v[0] + (v[0] - v[1]);
    // For points (0,0) and (1,0) the ghosts are (-1,0) and (2,0).
    const b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
    s.CreateChain(v.data(), int(v.size()), prev, next);
  }
  // A chain is a single fixture with a child for each segment.
  c_.multiShape_ = true;
  Emit(s);
}

}  // namespace eng
