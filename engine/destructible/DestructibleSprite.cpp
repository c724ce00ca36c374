/*
 * Keeps an editable RGBA copy of a sprite's pixels, lowers or restores its opacity under a shape
 * placed in the world, and draws the copy. Rebuild fills two buffers: work_, which is stamped and
 * drawn, and full_, the unmasked picture that limits and colours healing. The pixel readers, Stamp
 * and the draw calls go through EnsureBuilt first, so a replaced sprite or mask is picked up on
 * the next use. Stamp only sets dirty_; Draw passes it on to the texture. Pixel y counts up from
 * the bottom, while both buffers store the top row first.
 */
#include "engine/destructible/DestructibleSprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

// Every enabled destructible sprite; stamping walks this instead of the scene, as
// healing particles stamp many times a second.
std::vector<DestructibleSprite*>& Live() {
  static std::vector<DestructibleSprite*> live;
  return live;
}

std::uint8_t* Row(SDL_Surface* s, int rowFromTop) { return static_cast<std::uint8_t*>(s->pixels) + rowFromTop * s->pitch; }

// Rounds to the nearest byte and clamps, so 72.5 becomes 73 and 300 becomes 255.
std::uint8_t ToByte(float v) { return std::uint8_t(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

DestructibleSprite::DestructibleSprite() = default;
DestructibleSprite::~DestructibleSprite() = default;

void DestructibleSprite::OnEnable() {
  WorldDrawable::OnEnable();
  auto& live = Live();
  // The search keeps one entry per sprite; a duplicate would make StampAll hit it twice.
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void DestructibleSprite::OnDisable() {
  WorldDrawable::OnDisable();
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void DestructibleSprite::Rebuild() {
  work_.reset();
  full_.clear();
  builtSprite_ = sprite;
  builtMask_ = mask;
  dirty_ = false;
  if (!sprite || !sprite->texture || !sprite->texture->surface()) return;
  const Texture& tex = *sprite->texture;
  // The sprite's rectangle, in whole pixels inside the texture.
  const int x0 = std::clamp(int(std::lround(sprite->rect.x)), 0, tex.width());
  const int y0 = std::clamp(int(std::lround(sprite->rect.y)), 0, tex.height());
  const int w = std::clamp(int(std::lround(sprite->rect.w)), 0, tex.width() - x0);
  const int h = std::clamp(int(std::lround(sprite->rect.h)), 0, tex.height() - y0);
  if (w <= 0 || h <= 0) return;

  SDL_Surface* src = tex.surface();
  SDL_Surface* converted = nullptr;
  // RGBA32 lays the bytes out as R, G, B, A whatever the machine's byte order, which the alpha
  // reads at offset 3 rely on. A failed conversion leaves src null and ends in the error branch
  // below.
  if (src->format->format != SDL_PIXELFORMAT_RGBA32) src = converted = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* dst = src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
  if (!dst) {
    Log::Error("Destructible sprite " + sprite->name + ": could not copy its pixels");
    if (converted) SDL_FreeSurface(converted);
    return;
  }
  full_.resize(std::size_t(w) * std::size_t(h) * 4);
  // With a texture 100 high, y0 = 10 and h = 30 this is row 60, and the loop copies rows 60 to 89.
  const int topRow = tex.height() - (y0 + h);  // surface rows count from the top
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* from = Row(src, topRow + r) + x0 * 4;
    std::copy(from, from + w * 4, Row(dst, r));
    // Taken before the mask is applied, so a masked pit can heal back to the picture's opacity.
    std::copy(from, from + w * 4, full_.begin() + std::ptrdiff_t(r) * w * 4);
  }
  if (converted) SDL_FreeSurface(converted);

  if (mask) {
    if (mask->width() != w || mask->height() != h) {
      Log::Error("Destructible sprite " + sprite->name + ": its mask is " + std::to_string(mask->width()) + "x" +
                 std::to_string(mask->height()) + ", the sprite " + std::to_string(w) + "x" + std::to_string(h) +
                 "; starting whole");
    } else {
      for (int y = 0; y < h; ++y) {
        std::uint8_t* row = Row(dst, h - 1 - y);
        // The mask can only lower opacity: picture alpha 180 stays 180 under mask 255.
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = std::min(row[x * 4 + 3], mask->AlphaAt(x, y));
      }
    }
  }
  work_ = std::make_shared<Texture>(dst, sprite->name + " (destructible)");
}

bool DestructibleSprite::EnsureBuilt() {
  // The last test retries, on each call, a build that copied no pixels, such as one whose texture
  // had no surface.
  if (builtSprite_ != sprite || builtMask_ != mask || (!work_ && sprite && full_.empty())) Rebuild();
  return work_ != nullptr;
}

Texture* DestructibleSprite::texture() { return EnsureBuilt() ? work_.get() : nullptr; }
int DestructibleSprite::width() { return EnsureBuilt() ? work_->width() : 0; }
int DestructibleSprite::height() { return EnsureBuilt() ? work_->height() : 0; }

std::uint8_t DestructibleSprite::AlphaAt(int x, int y) { return EnsureBuilt() ? work_->AlphaAt(x, y) : 0; }

Color DestructibleSprite::ColorAt(int x, int y) {
  if (!EnsureBuilt() || x < 0 || y < 0 || x >= work_->width() || y >= work_->height()) return Color::Clear();
  const std::uint8_t* p = Row(work_->surface(), work_->height() - 1 - y) + x * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Needs sprite and work_, so callers run EnsureBuilt first. Scales pixels to units and shifts them
// to put the pivot at the local origin: 200 pixels at 100 per unit with pivot 0.5 span -1 to 1.
Affine DestructibleSprite::PixelToLocal() const {
  const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
  const float w = float(work_->width()), h = float(work_->height());
  return {1.0f / ppu, 0, 0, 1.0f / ppu, -sprite->pivot.x * w / ppu, -sprite->pivot.y * h / ppu};
}

bool DestructibleSprite::WorldToPixel(Vec2 world, int& x, int& y) {
  if (!EnsureBuilt()) return false;
  const Vec2 p = (transform().localToWorld() * PixelToLocal()).Inverse().Apply(world);
  // A plain cast would turn -0.3 into pixel 0 and count a point just outside as covered.
  x = int(std::floor(p.x));
  y = int(std::floor(p.y));
  return x >= 0 && y >= 0 && x < work_->width() && y < work_->height();
}

std::uint8_t DestructibleSprite::AlphaAtWorld(Vec2 world) {
  int x = 0, y = 0;
  return WorldToPixel(world, x, y) ? AlphaAt(x, y) : 0;
}

// Maps the centre of each candidate pixel into the shape's unit square, reads the shape's alpha
// there and applies it to work_. True means the shape's bounding box met the sprite, not that a
// pixel changed.
bool DestructibleSprite::Stamp(Vec2 centre, Vec2 size, float angleDeg, const Texture* shape, Color colour,
                               std::uint32_t layerMask, StampMode mode) {
  if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) return false;
  if (!shape || !shape->surface() || shape->width() <= 0 || shape->height() <= 0) return false;
  if (!(size.x > 0) || !(size.y > 0) || !EnsureBuilt()) return false;
  const Affine pixelToWorld = transform().localToWorld() * PixelToLocal();
  if (std::fabs(pixelToWorld.a * pixelToWorld.d - pixelToWorld.b * pixelToWorld.c) < 1e-12f) return false;
  const Affine shapeToWorld = Affine::TRS(centre, angleDeg, size);
  const Affine pixelToShape = shapeToWorld.Inverse() * pixelToWorld;

  // Only the pixels under the shape's rectangle are visited.
  const Affine shapeToPixel = pixelToWorld.Inverse() * shapeToWorld;
  // A turned shape is bounded by the box around its four corners; pixels in the box but outside
  // the shape drop out in the loop.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 c : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
    const Vec2 p = shapeToPixel.Apply(c);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const int w = work_->width(), h = work_->height();
  if (!(maxX > 0 && maxY > 0 && minX < float(w) && minY < float(h))) return false;
  const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(w, int(std::ceil(maxX)));
  const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(h, int(std::ceil(maxY)));

  SDL_Surface* out = work_->surface();
  SDL_Surface* shapeSurface = shape->surface();
  const int sw = shape->width(), sh = shape->height();
  const float strength = Clamp01(colour.a);
  const float tint[3] = {Clamp01(colour.r), Clamp01(colour.g), Clamp01(colour.b)};
  bool changed = false;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = Row(out, h - 1 - y);
    const std::uint8_t* fullRow = full_.data() + std::ptrdiff_t(h - 1 - y) * w * 4;
    for (int x = x0; x < x1; ++x) {
      const Vec2 u = pixelToShape.Apply({float(x) + 0.5f, float(y) + 0.5f});
      if (u.x < -0.5f || u.x >= 0.5f || u.y < -0.5f || u.y >= 0.5f) continue;
      // u.x = 0 in a 64-wide shape gives texel 32. The min covers a value just under 0.5 that
      // rounds up to sw.
      const int sx = std::min(sw - 1, int((u.x + 0.5f) * float(sw)));
      const int sy = std::min(sh - 1, int((u.y + 0.5f) * float(sh)));
      const std::uint8_t shapeAlpha = Row(shapeSurface, sh - 1 - sy)[sx * 4 + 3];
      if (shapeAlpha == 0) continue;
      const float amount = float(shapeAlpha) * strength;  // 0..255
      std::uint8_t* px = row + x * 4;
      const float a = px[3];
      if (mode == StampMode::Cut) {
        // Alpha 200 under an opaque texel at strength 0.5 loses 127.5 and is stored as 73.
        const float na = std::max(0.0f, a - amount);
        if (na >= a) continue;
        px[3] = ToByte(na);
      } else {
        const std::uint8_t* orig = fullRow + x * 4;
        // Pixels already at the picture's opacity are skipped below. Past that test na is above
        // zero, so it can be divided by.
        const float na = std::min(float(orig[3]), a + amount);
        if (na <= a) continue;
        // Blend by opacity, so a pixel that had none takes the healed colour outright.
        const float added = na - a;
        // Red 90 at alpha 100, healed by 50 from picture red 200 with tint 0.5, gives (90 * 100 +
        // 200 * 0.5 * 50) / 150, stored as 93.
        for (int k = 0; k < 3; ++k) px[k] = ToByte((float(px[k]) * a + float(orig[k]) * tint[k] * added) / na);
        px[3] = ToByte(na);
      }
      changed = true;
    }
  }
  dirty_ = dirty_ || changed;
  return true;
}

int DestructibleSprite::StampAll(Vec2 centre, Vec2 size, float angleDeg, const Texture* shape, Color colour,
                                 std::uint32_t layerMask, StampMode mode) {
  int n = 0;
  // Walks the shared list itself, so nothing reached from this loop may enable or disable a
  // destructible sprite.
  for (DestructibleSprite* d : Live())
    if (d->isActiveAndEnabled() && d->Stamp(centre, size, angleDeg, shape, colour, layerMask, mode)) ++n;
  return n;
}

namespace {
// Matches the corner order in ScreenQuad, counter-clockwise from the bottom left; v = 1 is the
// bottom edge.
const Vec2 kWholeUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
}

void DestructibleSprite::ScreenQuad(const Camera& cam, Vec2 p[4]) {
  const Affine m = transform().localToWorld() * PixelToLocal();
  const float w = float(work_->width()), h = float(work_->height());
  const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) p[i] = cam.WorldToScreenPoint(m.Apply(corners[i]));
}

bool DestructibleSprite::AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) {
  if (!EnsureBuilt() || color.a <= 0) {
    key.push_back(0);
    return true;
  }
  Vec2 p[4];
  ScreenQuad(cam, p);
  AppendQuadLook(key, work_.get(), p, kWholeUv, color);
  // A stamp alters neither the quad nor the texture pointer, so this flag is what makes the key
  // differ.
  key.push_back(dirty_ ? 1 : 0);  // stamped since the last upload
  return true;
}

void DestructibleSprite::Draw(Renderer& r, const Camera& cam) {
  // An invisible sprite returns before the upload and keeps dirty_ set, so its stamps are sent
  // once it is drawn again.
  if (!EnsureBuilt() || color.a <= 0) return;
  if (dirty_) {
    // One upload per frame, however many stamps landed since the last.
    work_->MarkDirty();
    dirty_ = false;
  }
  Vec2 p[4];
  ScreenQuad(cam, p);
  r.DrawQuad(work_.get(), p, kWholeUv, color);
}

}  // namespace eng
