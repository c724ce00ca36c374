#include "engine/particles/MetaballRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// A white disc with a one-texel soft rim, tinted per pass. Big enough that the
// largest blob on screen does not show its texels.
std::shared_ptr<Texture> MakeDisc() {
  constexpr int kSize = 64;
  auto t = Texture::Solid(kSize, kSize, 0xffffffffu, "metaball_disc");
  SDL_Surface* s = t->surface();
  if (!s || !s->pixels) return nullptr;
  const float c = kSize * 0.5f, r = kSize * 0.5f - 1.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      static_cast<std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] = std::uint8_t(std::lround(a * 255));
    }
  return t;
}

constexpr int kShadeCount = 7;
constexpr float kShades[kShadeCount] = {1.0f, 0.94f, 1.05f, 0.97f, 1.08f, 0.91f, 1.02f};

struct Blob {
  Vec2 p;
  float fill, outline;  // radii in pixels
  Color fillColor, outlineColor;
};

// Kept across frames so that drawing thousands of particles allocates nothing.
std::vector<Blob>& Scratch() {
  static std::vector<Blob> v;
  return v;
}

void Disc(Renderer& r, Texture* tex, Vec2 c, float radius, Color col) {
  static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const Vec2 p[4] = {{c.x - radius, c.y - radius}, {c.x + radius, c.y - radius}, {c.x + radius, c.y + radius},
                     {c.x - radius, c.y + radius}};
  r.DrawQuad(tex, p, uv, col);
}

}  // namespace

MetaballRenderer* MetaballRenderer::For(int sortingOrder) {
  Engine* e = Engine::TryGet();
  if (!e) return nullptr;
  for (auto& root : e->roots())
    if (!root->destroyMarked())
      if (auto* r = root->GetComponent<MetaballRenderer>(); r && r->sortingOrder == sortingOrder) return r;
  Object* o = e->CreateObject("MetaballRenderer");
  auto* r = o->AddComponent<MetaballRenderer>();
  r->sortingOrder = sortingOrder;
  return r;
}

void MetaballRenderer::Add(MetaballSpawner* spawner) {
  if (!spawner) return;
  for (auto& s : spawners_)
    if (s == spawner) return;
  spawners_.emplace_back(spawner);
}

void MetaballRenderer::Draw(Renderer& r, const Camera& cam) {
  drawn_ = 0;
  spawners_.erase(std::remove_if(spawners_.begin(), spawners_.end(),
                                 [](const Ref<MetaballSpawner>& s) { return !s; }),
                  spawners_.end());
  if (spawners_.empty()) return;
  if (!disc_) disc_ = MakeDisc();
  if (!disc_) return;

  const float ppu = cam.PixelsPerUnit();
  const Vec2 camPos = cam.transform().position();
  const float halfW = r.width() * 0.5f, halfH = r.height() * 0.5f;
  auto& blobs = Scratch();
  blobs.clear();
  for (auto& ref : spawners_) {
    MetaballSpawner& s = *ref;
    const float rr = s.radius() * ppu;
    const float fill = rr * fillScale;
    const float outline = fill + std::max(1.5f, rr * outlineWidth);
    const auto& pool = s.pool();
    for (std::size_t i = 0; i < pool.size(); ++i) {
      Object* o = pool[i].get();
      if (!o || !o->activeSelf()) continue;
      const Transform& t = o->transform();
      const Vec2 w = t.parent() ? t.position() : t.localPosition();
      const Vec2 p{(w.x - camPos.x) * ppu + halfW, (w.y - camPos.y) * ppu + halfH};
      if (p.x < -outline || p.y < -outline || p.x > 2 * halfW + outline || p.y > 2 * halfH + outline) continue;
      // A slightly different shade per grain makes the heap read as clods, not as paint.
      const float shade = kShades[i % kShadeCount];
      const Color c{s.fillColor.r * shade, s.fillColor.g * shade, s.fillColor.b * shade, s.fillColor.a};
      blobs.push_back({p, fill, outline, c, s.outlineColor});
    }
  }
  // Every outline first, so that one heap shows a single rim around all its grains.
  for (const Blob& b : blobs) Disc(r, disc_.get(), b.p, b.outline, b.outlineColor);
  for (const Blob& b : blobs) Disc(r, disc_.get(), b.p, b.fill, b.fillColor);
  drawn_ = int(blobs.size());
}

}  // namespace eng
