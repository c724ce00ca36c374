/*
 * Turns pooled particles into pixels in three stages within Draw: it projects the active ones to
 * screen blobs, paints the blobs into a CPU buffer, and uploads that buffer to a streaming
 * texture. For finds or makes the renderer and Add registers a spawner with it. The bounding box
 * worked out in Draw sizes the buffer and shifts the blobs, so it must be set before Paint runs.
 * The texture is tied to one SDL renderer generation and one screen size, and EnsureTexture
 * replaces it when either changes.
 */
#include "engine/particles/MetaballRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// A slightly different shade per grain makes a heap read as clods, not as paint.
constexpr int kShadeCount = 7;
constexpr float kShades[kShadeCount] = {1.0f, 0.94f, 1.05f, 0.97f, 1.08f, 0.91f, 1.02f};

// SDL_PIXELFORMAT_ABGR8888: red in the low byte, alpha in the high one.
std::uint32_t Pack(Color c, float shade = 1.0f) {
  // The clamp matters because shades go above 1: 0.97 * 1.08 is about 1.05, which would round to
  // 267 and spill into the next channel's byte.
  auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return ch(c.r * shade) | ch(c.g * shade) << 8 | ch(c.b * shade) << 16 | 0xff000000u;
}

// `to` over `from` by coverage k (0..1), alpha the larger of the two.
std::uint32_t Mix(std::uint32_t from, std::uint32_t to, float k) {
  const std::uint32_t fromA = from >> 24;
  const std::uint32_t a = std::max(fromA, std::uint32_t(k * 255 + 0.5f));
  // An empty pixel holds no colour to blend with, so it takes the new colour whole and keeps
  // coverage as alpha. Blending with its zero bytes would darken the rim.
  if (fromA == 0) return (to & 0x00ffffffu) | a << 24;
  // Fixed point in 256ths: from 100 to 200 at k 0.5 gives 100 + (100 * 128 >> 8) = 150, and k 1
  // lands exactly on `to`.
  const int ik = int(k * 256);
  std::uint32_t rgb = 0;
  for (int s = 0; s < 24; s += 8) {
    const int f = int(from >> s & 0xff), t = int(to >> s & 0xff);
    rgb |= std::uint32_t(f + ((t - f) * ik >> 8)) << s;
  }
  return rgb | a << 24;
}

}  // namespace

MetaballRenderer::~MetaballRenderer() { ReleaseTexture(); }

void MetaballRenderer::ReleaseTexture() {
  // A texture of a renderer that is gone was freed with it.
  if (texture_ && textureGen_ == Texture::CurrentRendererGeneration()) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureGen_ = -1;
}

MetaballRenderer* MetaballRenderer::For(int sortingOrder) {
  Engine* e = Engine::TryGet();
  if (!e) return nullptr;
  // Roots marked for destruction are passed over, so a renderer on its way out gains no new
  // spawners and a fresh one is made instead.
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
  // A spawner listed twice would have its particles painted and counted twice.
  for (auto& s : spawners_)
    if (s == spawner) return;
  spawners_.emplace_back(spawner);
}

bool MetaballRenderer::EnsureTexture(Renderer& r) {
  if (texture_ && (textureGen_ != Texture::CurrentRendererGeneration() || textureW_ != r.width() ||
                   textureH_ != r.height()))
    ReleaseTexture();
  if (texture_) return true;
  if (!r.sdl() || r.width() <= 0 || r.height() <= 0) return false;
  texture_ = SDL_CreateTexture(r.sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, r.width(), r.height());
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  textureGen_ = Texture::CurrentRendererGeneration();
  textureW_ = r.width();
  textureH_ = r.height();
  return true;
}

void MetaballRenderer::Paint(const Blob& b, bool outline) {
  const float rad = outline ? b.outline : b.fill;
  const std::uint32_t col = outline ? b.outlineRgba : b.fillRgba;
  const int y0 = std::max(0, int(std::floor(b.y - rad)));
  const int y1 = std::min(boxH_ - 1, int(std::ceil(b.y + rad)));
  for (int y = y0; y <= y1; ++y) {
    const float dy = float(y) + 0.5f - b.y;
    // Half the chord of the disc at this row's pixel centre: radius 5 at a distance of 3 gives
    // sqrt(25 - 9) = 4 pixels either side.
    const float h2 = rad * rad - dy * dy;
    if (h2 <= 0) continue;
    const float hw = std::sqrt(h2);
    const float left = b.x - hw, right = b.x + hw;
    const int xl = int(std::floor(left)), xr = int(std::floor(right));
    std::uint32_t* row = pixels_.data() + std::size_t(y) * std::size_t(boxW_);
    // The two end pixels of each span get their share of coverage: smooth rims.
    auto cover = [&](int x, float k) {
      if (x >= 0 && x < boxW_) row[x] = Mix(row[x], col, std::clamp(k, 0.0f, 1.0f));
    };
    // A span inside a single pixel covers just its own width; the two-ended path below would count
    // that pixel twice.
    if (xl == xr) {
      cover(xl, right - left);
      continue;
    }
    // For a span from 2.3 to 6.25, pixel 2 gets 0.7, pixels 3 to 5 are filled solid and pixel 6
    // gets 0.25.
    cover(xl, float(xl + 1) - left);
    const int a = std::max(xl + 1, 0), e = std::min(xr, boxW_);
    if (a < e) std::fill(row + a, row + e, col);
    cover(xr, right - float(xr));
  }
}

void MetaballRenderer::Draw(Renderer& r, const Camera& cam) {
  // Reset before the early returns, so a frame that paints nothing reports zero.
  drawn_ = 0;
  spawners_.erase(std::remove_if(spawners_.begin(), spawners_.end(),
                                 [](const Ref<MetaballSpawner>& s) { return !s; }),
                  spawners_.end());
  if (spawners_.empty()) return;

  const int screenW = r.width(), screenH = r.height();
  const float ppu = cam.PixelsPerUnit();
  const Vec2 camPos = cam.transform().position();
  // Screen pixels with y down, as the picture's rows run.
  blobs_.clear();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (auto& ref : spawners_) {
    MetaballSpawner& s = *ref;
    const float rr = s.radius() * ppu;
    const float fill = rr * fillScale;
    // With the default factors a 10 pixel radius gives a fill of 15 and an outline of 19. The
    // floor of 1.5 pixels keeps the rim visible when zoomed far out.
    const float outline = fill + std::max(1.5f, rr * outlineWidth);
    std::uint32_t fills[kShadeCount];
    for (int k = 0; k < kShadeCount; ++k) fills[k] = Pack(s.fillColor, kShades[k]);
    const std::uint32_t rim = Pack(s.outlineColor);
    const auto& pool = s.pool();
    for (std::size_t i = 0; i < pool.size(); ++i) {
      Object* o = pool[i].get();
      if (!o || !o->activeSelf()) continue;
      const Transform& t = o->transform();
      const Vec2 w = t.parent() ? t.position() : t.localPosition();
      const float x = (w.x - camPos.x) * ppu + screenW * 0.5f;
      const float y = screenH * 0.5f - (w.y - camPos.y) * ppu;
      // The margin is the outline radius, so a particle centred just off screen still shows the
      // part of its disc that reaches in.
      if (x < -outline || y < -outline || x > screenW + outline || y > screenH + outline) continue;
      // The shade follows the pool slot, so a grain keeps its shade from frame to frame; slot 9
      // takes shade 2.
      blobs_.push_back({x, y, fill, outline, fills[i % kShadeCount], rim});
      minX = std::min(minX, x - outline);
      minY = std::min(minY, y - outline);
      maxX = std::max(maxX, x + outline);
      maxY = std::max(maxY, y + outline);
    }
  }
  // Leaving here when there are no blobs also keeps the 1e30 start values of the bounds out of the
  // integer conversions below.
  if (blobs_.empty() || !EnsureTexture(r)) return;

  boxX_ = std::clamp(int(std::floor(minX)), 0, screenW);
  boxY_ = std::clamp(int(std::floor(minY)), 0, screenH);
  // The far edge is exclusive, hence the extra 1. Clamping to the screen keeps the box inside the
  // texture, which has the same size.
  boxW_ = std::clamp(int(std::ceil(maxX)) + 1, 0, screenW) - boxX_;
  boxH_ = std::clamp(int(std::ceil(maxY)) + 1, 0, screenH) - boxY_;
  if (boxW_ <= 0 || boxH_ <= 0) return;
  // Zero means transparent, the state Mix recognises as an empty pixel.
  pixels_.assign(std::size_t(boxW_) * std::size_t(boxH_), 0u);
  for (Blob& b : blobs_) {
    b.x -= float(boxX_);
    b.y -= float(boxY_);
  }
  // Every outline first, so that one heap shows a single rim around all its grains.
  for (const Blob& b : blobs_) Paint(b, true);
  for (const Blob& b : blobs_) Paint(b, false);

  const SDL_Rect box{boxX_, boxY_, boxW_, boxH_};
  // Only the box is uploaded, with a pitch of 4 bytes per pixel. The rest of the texture may hold
  // older pixels, so the copy below must use the same box.
  SDL_UpdateTexture(texture_, &box, pixels_.data(), boxW_ * 4);
  SDL_RenderCopy(r.sdl(), texture_, &box, &box);
  drawn_ = int(blobs_.size());
}

}  // namespace eng
