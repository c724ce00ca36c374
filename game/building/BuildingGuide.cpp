/*
 * Draws a flat two-colour outline in place of the renderer's own picture. outline() peels the
 * solid shape to tell edge from inside and caches the result; Draw and AppendLook swap it into
 * `sprite` for the base call, then put the own picture back. That restore matters, because
 * outline() compares `sprite` with the picture it last used.
 */
#include "game/building/BuildingGuide.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace kr {

namespace {
std::uint32_t Rgba(eng::Color c) {
  // Adding 0.5 rounds to nearest: 0.85 gives 216.75 and becomes 217.
  auto b = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;  // RGBA32: R in the low byte
}
}  // namespace

const eng::SpritePtr& BuildingGuide::outline() {
  // The sprite alone is the cache key, so line, fill and lineWidth have to be set before a
  // picture's first outline.
  if (sprite == source_) return outline_;
  source_ = sprite;
  outline_.reset();
  const eng::Texture* src = sprite ? sprite->texture.get() : nullptr;
  if (!src) return outline_;
  const int w = src->width(), h = src->height();
  // Solid pixels, then peeled lineWidth times from the outside: what is left is the inside.
  std::vector<std::uint8_t> inside(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) inside[std::size_t(y) * std::size_t(w) + std::size_t(x)] = src->AlphaAt(x, y) > 0;
  const std::vector<std::uint8_t> solid = inside;
  std::vector<std::uint8_t> next(inside.size());
  for (int pass = 0; pass < lineWidth; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Outside the picture counts as empty, so a shape touching the border gets its line there
        // too.
        auto at = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h && inside[std::size_t(j) * std::size_t(w) + std::size_t(i)]; };
        // Written to a second buffer, since peeling in place would eat further within one pass.
        // One pass leaves 3 by 3 of a solid 5 by 5 square.
        next[std::size_t(y) * std::size_t(w) + std::size_t(x)] = at(x, y) && at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1);
      }
    inside.swap(next);
  }
  auto tex = eng::Texture::Solid(w, h, 0, src->name() + "#guide");
  if (!tex) return outline_;
  SDL_Surface* s = tex->surface();
  const std::uint32_t lineRgba = Rgba(line), fillRgba = Rgba(fill);
  for (int y = 0; y < h; ++y) {
    // Rows count from the bottom here but from the top in the surface: y = 0 writes row h - 1.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(h - 1 - y) * s->pitch);
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      row[x] = !solid[i] ? 0u : inside[i] ? fillRgba : lineRgba;
    }
  }
  tex->MarkDirty();
  auto out = std::make_shared<eng::Sprite>(*sprite);
  out->texture = tex;
  out->name = sprite->name + "#guide";
  outline_ = out;
  return outline_;
}

void BuildingGuide::Draw(eng::Renderer& r, const eng::Camera& cam) {
  eng::SpritePtr own = sprite;
  sprite = outline();
  eng::SpriteRenderer::Draw(r, cam);
  sprite = own;
}

bool BuildingGuide::AppendLook(std::vector<std::uint32_t>& key, const eng::Camera& cam) {
  eng::SpritePtr own = sprite;
  sprite = outline();
  const bool kept = eng::SpriteRenderer::AppendLook(key, cam);
  sprite = own;
  return kept;
}

}  // namespace kr
