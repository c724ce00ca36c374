#include "engine/terrain/Terrain2D.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/core/WorkerPool.h"
#include "engine/resources/Resources.h"

namespace eng {

namespace {

// The ground art: its surface line lies 40 px below its top, 100 px to a world unit;
// the grass band (with its wavy lower edge) ends above row 100, the soil layers reach
// the bottom row. Columns repeat across the picture's width.
constexpr float kArtPixelsPerUnit = 100;
constexpr float kArtSurfaceRow = 40;
constexpr float kArtSoilRow = 100;  // first row of plain soil under the grass, in every column
constexpr float kSoilBand = 3.6f;   // world units of art below the surface line
constexpr float kOverhang = 0.35f;  // world units of art above it (bumps, tufts)
constexpr float kOutline = 0.045f;  // half the thickness of a hole's dark outline
constexpr int kMaxStripTexels = 1024;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba Hex(unsigned rgb) { return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255}; }
constexpr Rgba kOutlineColour = Hex(0x3a2a1a);
constexpr Rgba kHoleTop = Hex(0x6e4422);
constexpr Rgba kHoleBottom = Hex(0x4a2a12);

Rgba Mix(Rgba a, Rgba b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// Reads the ground art, or stands in for it with its palette in flat bands when the
// picture is missing.
class SoilLook {
 public:
  SoilLook() : art_(Resources::LoadTexture("world/ground")) {
    if (art_ && art_->surface() && art_->height() > int(kArtSoilRow) + 1) {
      const SDL_Surface* s = art_->surface();
      pixels_ = static_cast<const std::uint8_t*>(s->pixels);
      pitch_ = s->pitch;
      w_ = art_->width();
      h_ = art_->height();
    }
  }
  // The art `depth` world units below its surface line (negative: above it), at
  // world-unit column `u`.
  Rgba At(float u, float depth) const {
    if (!pixels_) return Flat(depth);
    const float row = kArtSurfaceRow + depth * kArtPixelsPerUnit;
    return Pixel(u, std::clamp(int(row), 0, h_ - 1));
  }
  // The same, with the grass left out (a hole's walls are bare soil).
  Rgba Soil(float u, float depth) const {
    if (!pixels_) return Flat(std::max(depth, 0.6f));
    const float row = std::max(kArtSoilRow, kArtSurfaceRow + depth * kArtPixelsPerUnit);
    return Pixel(u, std::clamp(int(row), 0, h_ - 1));
  }
  Rgba Deep() const { return pixels_ ? Pixel(0, h_ - 1) : Hex(0x8f5a2e); }

 private:
  Rgba Pixel(float u, int row) const {
    int col = int(std::floor(u * kArtPixelsPerUnit)) % w_;
    if (col < 0) col += w_;
    const std::uint8_t* p = pixels_ + row * pitch_ + col * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static Rgba Flat(float depth) {
    if (depth < -0.0f) return {};
    if (depth < 0.07f) return kOutlineColour;
    if (depth < 0.46f) return Hex(0x7ccf52);
    if (depth < 0.52f) return Hex(0x3a8a30);
    if (depth < 1.6f) return Hex(0xb8773f);
    if (depth < 2.7f) return Hex(0xa56a38);
    return Hex(0x8f5a2e);
  }
  std::shared_ptr<Texture> art_;
  const std::uint8_t* pixels_ = nullptr;
  int pitch_ = 0, w_ = 0, h_ = 0;
};

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float dx = p.x - (a.x + ab.x * t), dy = p.y - (a.y + ab.y * t);
  return std::sqrt(dx * dx + dy * dy);
}

// Height of a left-to-right polyline at x: the end heights beyond its ends.
float HeightOn(const std::vector<Vec2>& line, float x) {
  if (line.empty()) return 0;
  auto it = std::upper_bound(line.begin(), line.end(), x, [](float v, const Vec2& p) { return v < p.x; });
  if (it == line.begin()) return line.front().y;
  if (it == line.end()) return line.back().y;
  const Vec2 a = *(it - 1), b = *it;
  return Lerp(a.y, b.y, (x - a.x) / (b.x - a.x));
}

}  // namespace

Terrain2D::Terrain2D() { sortingOrder = -5; }
Terrain2D::~Terrain2D() = default;

bool Terrain2D::Initialize() {
  std::vector<Vec2> kept;
  for (Vec2 p : shape) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!kept.empty() && p.x < kept.back().x) {
      Log::Error("Terrain point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") of " +
                 gameObject()->name() + " runs back to the left; dropped");
      continue;
    }
    kept.push_back(p);
  }
  shape = std::move(kept);
  initialized_ = shape.size() >= 2;
  if (!initialized_) {
    bounds_ = {};
    return false;
  }
  float lo = shape.front().y, hi = lo;
  for (Vec2 p : shape) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  bounds_ = {shape.front().x, lo, shape.back().x - shape.front().x, hi - lo};
  return true;
}

float Terrain2D::SurfaceY(float localX) const { return HeightOn(shape, localX); }

float Terrain2D::BottomY() const { return transform().TransformPoint({bounds_.x, bounds_.y - depth}).y; }

std::vector<DestructibleSprite*> Terrain2D::holePieces() const {
  std::vector<DestructibleSprite*> out;
  for (const auto& h : holes_) out.push_back(h.get());
  return out;
}

void Terrain2D::BuildGround() {
  if (built_) return;
  if (!initialized_ && !Initialize()) {
    Log::Error("Terrain " + gameObject()->name() + " has fewer than two surface points; no ground built");
    return;
  }
  built_ = true;

  // The chain runs right to left so that bodies rest on top; the walls come down the
  // right end first and go up the left end last, solid toward the inside.
  std::vector<Vec2> chain;
  const float top = bounds_.y + bounds_.h + wallHeight;
  if (wallHeight > 0) chain.push_back({shape.back().x, top});
  for (auto it = shape.rbegin(); it != shape.rend(); ++it) chain.push_back(*it);
  if (wallHeight > 0) chain.push_back({shape.front().x, top});
  auto* c = gameObject()->AddComponent<ChainCollider2D>();
  c->setPoints(std::move(chain));
  c->setFriction(friction);
  chain_ = c;

  // The picture, in strips of at most kMaxStripTexels columns.
  const float ppu = std::max(1.0f, pixelsPerUnit);
  const float bakeLo = bounds_.y - kSoilBand;
  const int columns = std::max(1, int(std::ceil(bounds_.w * ppu)));
  for (int first = 0; first < columns; first += kMaxStripTexels) {
    const int n = std::min(kMaxStripTexels, columns - first);
    const float x0 = bounds_.x + float(first) / ppu, x1 = x0 + float(n) / ppu;
    float hi = std::max(SurfaceY(x0), SurfaceY(x1));
    for (Vec2 p : shape)
      if (p.x >= x0 && p.x <= x1) hi = std::max(hi, p.y);
    const Rect area{x0, bakeLo, x1 - x0, hi + kOverhang - bakeLo};
    strips_.push_back({Bake(shape, area, healHoles, "terrain"), area});
  }
  deep_ = {bounds_.x, bounds_.y - depth, bounds_.w, bakeLo - (bounds_.y - depth)};
  const Rgba deep = SoilLook().Deep();
  deepColour_ = {deep.r / 255.0f, deep.g / 255.0f, deep.b / 255.0f, 1};

  for (std::size_t i = 0; i < healHoles.size(); ++i) BuildHole(healHoles[i], int(i));
}

void Terrain2D::BuildHole(const HealHole& h, int index) {
  const float left = std::max(h.left, bounds_.x), right = std::min(h.right, bounds_.x + bounds_.w);
  if (right <= left) {
    Log::Error("Heal hole " + std::to_string(index) + " of " + gameObject()->name() + " lies outside the terrain");
    holes_.push_back(nullptr);
    return;
  }
  // The ground as if the hole were filled: the points inside the hole replaced by
  // the straight line from rim to rim.
  const Vec2 a{left, SurfaceY(left)}, b{right, SurfaceY(right)};
  std::vector<Vec2> filled;
  float floor = std::min(a.y, b.y);
  for (Vec2 p : shape) {
    if (p.x <= left) filled.push_back(p);
    if (p.x > left && p.x < right) floor = std::min(floor, p.y);
  }
  filled.push_back(a);
  filled.push_back(b);
  for (Vec2 p : shape)
    if (p.x >= right) filled.push_back(p);
  const float ppu = std::max(1.0f, pixelsPerUnit);
  const float lo = floor - 0.2f, hi = std::max(a.y, b.y) + kOverhang;
  const Rect area{left, lo, right - left, hi - lo};
  auto full = Bake(filled, area, {}, "terrain/heal_hole");

  Object* o = SceneTree::Get().CreateObject("HealHole_" + std::to_string(index), gameObject());
  o->transform().setLocalPosition({area.x, area.y});
  auto* ds = o->AddComponent<DestructibleSprite>();
  ds->sprite = MakeSprite(full, {0, 0}, ppu);
  ds->mask = Texture::Solid(full->width(), full->height(), 0x00000000u, "terrain/heal_hole_mask");
  ds->sortingOrder = sortingOrder + kHoleOrderOffset;
  ds->Rebuild();
  holes_.push_back(ds);
}

std::shared_ptr<Texture> Terrain2D::Bake(const std::vector<Vec2>& surface, Rect area,
                                         const std::vector<HealHole>& holes, const char* name) const {
  const SoilLook look;
  const float ppu = std::max(1.0f, pixelsPerUnit);
  const int w = std::max(1, int(std::lround(area.w * ppu)));
  const int h = std::max(1, int(std::lround(area.h * ppu)));
  auto tex = Texture::Solid(w, h, 0x00000000u, name);
  SDL_Surface* s = tex->surface();
  auto* px = static_cast<std::uint8_t*>(s->pixels);
  const Rgba deep = look.Deep();
  const float reach = kSoilBand;  // beyond this distance the look no longer changes

  // Every pixel is worked out from its own place alone, so pieces of columns are baked
  // side by side on the drawing threads, each walking the surface from its first column.
  constexpr int kPiece = 32;
  const int pieces = (w + kPiece - 1) / kPiece;
  auto piece = [&](std::size_t k) {
    std::size_t firstSeg = 0;
    const int end = std::min(w, (int(k) + 1) * kPiece);
    for (int i = int(k) * kPiece; i < end; ++i) {
      const float x = area.x + (float(i) + 0.5f) / ppu;
      const float surf = HeightOn(surface, x);
      // The segments within reach of this column, and their height range.
      while (firstSeg + 1 < surface.size() && surface[firstSeg + 1].x < x - reach) ++firstSeg;
      std::size_t lastSeg = firstSeg;
      float segLo = surf, segHi = surf;
      while (lastSeg + 1 < surface.size() && surface[lastSeg].x <= x + reach) {
        segLo = std::min({segLo, surface[lastSeg].y, surface[lastSeg + 1].y});
        segHi = std::max({segHi, surface[lastSeg].y, surface[lastSeg + 1].y});
        ++lastSeg;
      }
      const HealHole* hole = nullptr;
      for (const HealHole& hh : holes)
        if (x > hh.left && x < hh.right) hole = &hh;
      const float rim = hole ? Lerp(HeightOn(surface, hole->left), HeightOn(surface, hole->right),
                                    (x - hole->left) / (hole->right - hole->left))
                             : surf;
      const float holeDepth = std::max(0.01f, rim - segLo);

      for (int j = 0; j < h; ++j) {
        const float y = area.y + area.h - (float(j) + 0.5f) / ppu;
        const bool inside = y < surf;
        Rgba c;
        if (inside && y < segLo - reach) {
          c = deep;
        } else if (!inside && y > segHi + reach && !(hole && y < rim)) {
          continue;
        } else {
          float d = reach * 2;
          std::size_t nearest = firstSeg;
          for (std::size_t k = firstSeg; k < lastSeg; ++k) {
            const float dk = SegmentDistance({x, y}, surface[k], surface[k + 1]);
            if (dk < d) {
              d = dk;
              nearest = k;
            }
          }
          // A hole's own walls and floor are bare soil with a dark rim; the grass stays
          // on the ground around it (also where it wraps over the hole's edge).
          bool holeWall = false;
          if (nearest + 1 < surface.size())
            for (const HealHole& hh : holes)
              if (surface[nearest].x >= hh.left && surface[nearest + 1].x <= hh.right) holeWall = true;
          if (inside) {
            if (holeWall) c = d < kOutline ? kOutlineColour : look.Soil(x, d);
            else c = d >= reach ? deep : look.At(x, d);
          } else if (hole && y < rim) {
            c = d < kOutline ? kOutlineColour
                             : Mix(kHoleTop, kHoleBottom, std::clamp((rim - y) / holeDepth, 0.0f, 1.0f));
          } else {
            if (d > kOverhang || holeWall) continue;
            c = look.At(x, -d);
          }
        }
        if (c.a == 0) continue;
        std::uint8_t* p = px + j * s->pitch + i * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    }
  };
  WorkerPool::Shared().ForEach(std::size_t(pieces), piece, pieces > 1);
  tex->MarkDirty();
  return tex;
}

bool Terrain2D::ScreenQuad(const Camera& cam, Rect local, Vec2 p[4]) const {
  const Affine m = transform().localToWorld();
  const Vec2 corners[4] = {{local.x, local.y}, {local.x + local.w, local.y},
                           {local.x + local.w, local.y + local.h}, {local.x, local.y + local.h}};
  float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
  for (int i = 0; i < 4; ++i) {
    p[i] = cam.WorldToScreenPoint(m.Apply(corners[i]));
    lx = std::min(lx, p[i].x);
    ly = std::min(ly, p[i].y);
    hx = std::max(hx, p[i].x);
    hy = std::max(hy, p[i].y);
  }
  const SceneTree& e = SceneTree::Get();
  return hx > 0 && hy > 0 && lx < float(e.screenWidth()) && ly < float(e.screenHeight()) && local.w > 0 &&
         local.h > 0;
}

namespace {
constexpr Vec2 kFullUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
}

bool Terrain2D::AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) {
  Vec2 p[4];
  for (const Strip& s : strips_) {
    if (ScreenQuad(cam, s.local, p)) AppendQuadLook(key, s.texture.get(), p, kFullUv, Color::White());
    else key.push_back(0);
  }
  if (built_ && ScreenQuad(cam, deep_, p)) AppendQuadLook(key, nullptr, p, kFullUv, deepColour_);
  else key.push_back(0);
  return true;
}

void Terrain2D::Draw(Renderer& r, const Camera& cam) {
  Vec2 p[4];
  if (built_ && ScreenQuad(cam, deep_, p)) r.DrawQuad(nullptr, p, kFullUv, deepColour_);
  for (const Strip& s : strips_)
    if (ScreenQuad(cam, s.local, p)) r.DrawQuad(s.texture.get(), p, kFullUv, Color::White());
}

}  // namespace eng
