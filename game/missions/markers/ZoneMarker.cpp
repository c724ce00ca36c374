/*
 * Builds the zone as a list of screen-space quads in one routine that serves both the look key and
 * the drawing, so the two agree. Update settles the ratio beforehand; the quads then come out in
 * paint order, with the tint at the back and the tick in front. Both users refill the same scratch
 * vector, so its contents last only until the next call.
 */
#include "game/missions/markers/ZoneMarker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"

namespace kr {

namespace {

constexpr float kPi = 3.14159265f;
// Matches the corner order of the quads: lower left, lower right, upper right, upper left, with v
// being 1 at the bottom.
constexpr eng::Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

struct OnOutline {
  eng::Vec2 at;
  eng::Vec2 along;  // unit tangent, counter-clockwise
};

// A point `s` world units along a rounded rectangle's outline (half extents h,
// corner radius r), counter-clockwise from the left end of its bottom edge.
OnOutline Along(eng::Vec2 h, float r, float s) {
  const float sx = 2 * (h.x - r), sy = 2 * (h.y - r), arc = kPi * r * 0.5f;
  struct Piece {
    float length;
    eng::Vec2 start, dir;  // straight edges
    eng::Vec2 centre;      // corners
    float fromAngle;       // radians
  };
  // Straight edges sit at even indices and each is followed by its corner; the walk below relies
  // on this alternation and on the counter-clockwise order.
  const Piece pieces[8] = {
      {sx, {-h.x + r, -h.y}, {1, 0}, {}, 0},  {arc, {}, {}, {h.x - r, -h.y + r}, -kPi / 2},
      {sy, {h.x, -h.y + r}, {0, 1}, {}, 0},   {arc, {}, {}, {h.x - r, h.y - r}, 0},
      {sx, {h.x - r, h.y}, {-1, 0}, {}, 0},   {arc, {}, {}, {-h.x + r, h.y - r}, kPi / 2},
      {sy, {-h.x, h.y - r}, {0, -1}, {}, 0},  {arc, {}, {}, {-h.x + r, -h.y + r}, kPi},
  };
  // Uses up `s` piece by piece and wraps after the last one. With h (1.5, 1) and r 0.35 the bottom
  // edge is 2.3 long, so s = 2.5 lands 0.2 into the lower right corner.
  for (int i = 0;; i = (i + 1) % 8) {
    const Piece& p = pieces[i];
    if (s > p.length && p.length >= 0) {
      s -= p.length;
      continue;
    }
    if (i % 2 == 0) return {p.start + p.dir * s, p.dir};
    const float a = p.fromAngle + (r > 0 ? s / r : 0);
    return {p.centre + eng::Vec2{std::cos(a), std::sin(a)} * r, {-std::sin(a), std::cos(a)}};
  }
}

}  // namespace

ZoneMarker::ZoneMarker() { sortingOrder = 1; }

void ZoneMarker::Awake() {
  // Art assigned before this point is kept; the defaults fill only what is empty.
  if (!dash) dash = eng::Resources::LoadSprite(kDashArt, {0.5f, 0.5f}, 100);
  if (!tick) tick = eng::Resources::LoadSprite(kTickArt, {0.5f, 0.5f}, 100);
}

eng::Texture* ZoneMarker::TextureOf(Art art) const {
  const eng::SpritePtr& s = art == Art::Dash ? dash : art == Art::Tick ? tick : nullptr;
  return s ? s->texture.get() : nullptr;
}

void ZoneMarker::Update() {
  if (const eng::Component* c = source_.get(); c && read_) ratio = read_(*c);
  // The finite check comes first because clamp would let a NaN through.
  ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f;
}

void ZoneMarker::Quads(const eng::Camera& cam, std::vector<Quad>& out) const {
  out.clear();
  const eng::Vec2 h = size * 0.5f;
  if (h.x <= 0 || h.y <= 0) return;
  const eng::Affine m = transform().localToWorld();
  auto screen = [&](eng::Vec2 local) { return cam.WorldToScreenPoint(m.Apply(local)); };
  auto box = [&](eng::Vec2 lo, eng::Vec2 hi, eng::Color tint) {
    Quad q{{screen(lo), screen({hi.x, lo.y}), screen(hi), screen({lo.x, hi.y})}, tint, Art::None};
    out.push_back(q);
  };
  // Dashes straddle the outline, so half their thickness lies inside it; the tint stops at that
  // inner edge.
  const float inset = dashThickness * 0.5f;
  // `ratio` is public and may be changed after Update, so it is clamped again here.
  const float shown = std::clamp(ratio, 0.0f, 1.0f);
  box({-h.x + inset, -h.y + inset}, {h.x - inset, h.y - inset}, emptyTint);
  if (shown > 0)
    box({-h.x + inset, -h.y + inset}, {h.x - inset, -h.y + inset + shown * (size.y - 2 * inset)},
        shown >= 1 ? fullTint : fillTint);

  const float r = std::clamp(cornerRadius, 0.0f, std::min(h.x, h.y));
  const float perimeter = 4 * (h.x - r) + 4 * (h.y - r) + 2 * kPi * r;
  const float pitch = std::max(0.01f, dashLength + dashGap);
  // An even count with a dash centred on the bottom edge's middle: the pattern is
  // the same at all four corners.
  const int n = std::max(4, 2 * int(std::lround(perimeter / (2 * pitch))));
  // The pitch is stretched to close the loop without a seam. The default zone has a perimeter of
  // about 9.4 and a pitch of 0.62, giving 16 dashes, a step of about 0.587 and dashes about 0.4
  // long.
  const float step = perimeter / float(n);
  const float len = step * dashLength / pitch;
  for (int i = 0; i < n; ++i) {
    // Distances count from the left end of the bottom edge, so h.x - r is its middle; fmod keeps
    // later dashes within one lap.
    const OnOutline o = Along(h, r, std::fmod((h.x - r) + step * float(i), perimeter));
    const eng::Vec2 t = o.along * (len * 0.5f), nrm = eng::Vec2{-o.along.y, o.along.x} * (dashThickness * 0.5f);
    Quad q{{screen(o.at - t - nrm), screen(o.at + t - nrm), screen(o.at + t + nrm), screen(o.at - t + nrm)},
           eng::Color::White(), Art::Dash};
    out.push_back(q);
  }
  if (shown >= 1 && tick) {
    const float half = 0.5f * tickShare * std::min(size.x, size.y);
    out.push_back({{screen({-half, -half}), screen({half, -half}), screen({half, half}), screen({-half, half})},
                   eng::Color::White(), Art::Tick});
  }
}

bool ZoneMarker::AppendLook(std::vector<std::uint32_t>& key, const eng::Camera& cam) {
  Quads(cam, quads_);
  for (const Quad& q : quads_) eng::AppendQuadLook(key, TextureOf(q.art), q.p, kUv, q.tint);
  return true;
}

void ZoneMarker::Draw(eng::Renderer& r, const eng::Camera& cam) {
  Quads(cam, quads_);
  for (const Quad& q : quads_) {
    eng::Texture* tex = TextureOf(q.art);
    // Without a texture a dash becomes a plain orange quad, so the outline still shows, while a
    // tick is left out, since it would be a bare square.
    if (q.art == Art::Dash && !tex) r.DrawQuad(nullptr, q.p, kUv, eng::Color::Hex(0xffb020));
    else if (q.art != Art::Tick || tex) r.DrawQuad(tex, q.p, kUv, q.tint);
  }
}

}  // namespace kr
