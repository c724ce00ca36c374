/*
 * Draws the registered world drawables in sorting order through the main camera. Each frame Draw
 * sorts a copy of the list, lets every drawable prepare, then asks DrawBackdrop how many of the
 * leading ones are already on screen and draws the rest. The backdrop is a saved image of the
 * lowest drawables, reused while the key words that describe their looks stay the same. Sprites
 * supply both the key and the picture from the same Quad, so the two cannot disagree about the
 * geometry.
 */
#include "engine/render/WorldRenderer.h"

#include <algorithm>

#include "engine/core/Compat.h"
#include "engine/core/SceneTree.h"
#include "engine/render/Renderer.h"

namespace eng {

void WorldDrawable::OnEnable() {
  // With no current WorldRenderer the drawable is simply not registered, and nothing here tries
  // again later.
  if (WorldRenderer* w = WorldRenderer::Current()) w->Add(this);
}
void WorldDrawable::OnDisable() {
  if (WorldRenderer* w = WorldRenderer::Current()) w->Remove(this);
}

void WorldRenderer::AddCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void WorldRenderer::RemoveCamera(Camera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

Vec2 SpriteRenderer::drawnSize() const {
  if (drawMode != DrawMode::Simple) return size;
  return sprite ? sprite->size() : Vec2{};
}

bool WorldDrawable::AppendLook(std::vector<std::uint32_t>&, const Camera&) { return false; }

void AppendQuadLook(std::vector<std::uint32_t>& key, const Texture* tex, const Vec2 p[4], const Vec2 uv[4], Color tint) {
  const std::uint64_t serial = tex ? tex->serial() : 0;
  // The 64-bit serial takes two words. A quad's look is 23 words in all: 3 for the texture, 16 for
  // corners and coordinates, 4 for the tint. Floats go in as raw bits, so the slightest change
  // counts as a new look.
  key.push_back(std::uint32_t(serial));
  key.push_back(std::uint32_t(serial >> 32));
  key.push_back(tex ? tex->version() : 0);
  for (int i = 0; i < 4; ++i)
    for (float f : {p[i].x, p[i].y, uv[i].x, uv[i].y}) key.push_back(std::bit_cast<std::uint32_t>(f));
  for (float f : {tint.r, tint.g, tint.b, tint.a}) key.push_back(std::bit_cast<std::uint32_t>(f));
}

bool SpriteRenderer::AppendLook(std::vector<std::uint32_t>& key, const Camera& cam) {
  Vec2 p[4], uv[4];
  if (Quad(cam, p, uv)) AppendQuadLook(key, sprite->texture.get(), p, uv, color);
  else key.push_back(0);  // draws nothing, which is a look too
  return true;
}

void SpriteRenderer::Draw(Renderer& r, const Camera& cam) {
  Vec2 p[4], uv[4];
  if (Quad(cam, p, uv)) r.DrawQuad(sprite->texture.get(), p, uv, color);
}

bool SpriteRenderer::Quad(const Camera& cam, Vec2 p[4], Vec2 uvOut[4]) const {
  if (!WorldQuad(p, uvOut)) return false;
  for (int i = 0; i < 4; ++i) p[i] = cam.WorldToScreenPoint(p[i]);
  return true;
}

bool SpriteRenderer::WorldQuad(Vec2 p[4], Vec2 uvOut[4]) const {
  // AppendLook and Draw use sprite->texture unchecked once Quad succeeds, so this test must stay
  // ahead of every true result.
  if (!sprite || !sprite->texture || color.a <= 0) return false;
  const Vec2 sz = drawnSize();
  if (sz.x <= 0 || sz.y <= 0) return false;
  const Texture& tex = *sprite->texture;
  const Vec2 full = sprite->size();
  // Local corners around the pivot, in world units.
  const Vec2 lo{-sprite->pivot.x * (drawMode == DrawMode::Cropped ? full.x : sz.x),
                -sprite->pivot.y * (drawMode == DrawMode::Cropped ? full.y : sz.y)};
  // When cropped, the pivot is measured on the whole sprite, so changing the cut does not move its
  // lower-left corner. A 100 x 200 pixel sprite at 100 pixels per unit, pivot (0.5, 0) and size
  // (1, 0.5), spans x -0.5 to 0.5 and y 0 to 0.5. Its source height is min(200, 50) = 50, so in a
  // texture of the same size v runs from 0.75 to 1.
  const Vec2 hi{lo.x + sz.x, lo.y + sz.y};
  Rect src = sprite->rect;  // texture pixels, y-up
  if (drawMode == DrawMode::Cropped) {
    src.w = std::min(src.w, sz.x * sprite->pixelsPerUnit);
    src.h = std::min(src.h, sz.y * sprite->pixelsPerUnit);
  }
  float u0 = src.x / tex.width(), u1 = (src.x + src.w) / tex.width();
  float v0 = 1.0f - (src.y + src.h) / tex.height(), v1 = 1.0f - src.y / tex.height();  // v0 top
  // Flipping swaps only texture coordinates; the corners and their order stay put.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  const Affine m = transform().localToWorld();
  const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) p[i] = m.Apply(corners[i]);
  const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  std::copy(uv, uv + 4, uvOut);
  return true;
}

void WorldRenderer::Add(WorldDrawable* d) {
  if (std::find(list_.begin(), list_.end(), d) == list_.end()) list_.push_back(d);
}

void WorldRenderer::Remove(WorldDrawable* d) {
  auto it = std::find(list_.begin(), list_.end(), d);
  if (it != list_.end()) list_.erase(it);
}

void WorldRenderer::Draw(SceneTree&, Renderer& r) {
  Camera* cam = Camera::main();
  if (!cam) return;
  // list_ keeps the order of registration, which the stable sort needs to settle ties.
  sorted_ = list_;
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const WorldDrawable* a, const WorldDrawable* b) { return a->sortingOrder < b->sortingOrder; });
  for (WorldDrawable* d : sorted_) d->Prepare(r, *cam);
  const std::size_t from = r.CanKeepBackdrop() ? DrawBackdrop(r, *cam) : 0;
  for (std::size_t i = from; i < sorted_.size(); ++i) sorted_[i]->Draw(r, *cam);
}

std::size_t WorldRenderer::DrawBackdrop(Renderer& r, const Camera& cam) {
  keys_.clear();
  looks_.clear();
  const Color clear = r.clearColor();
  keys_.push_back(std::uint32_t(r.width()));
  keys_.push_back(std::uint32_t(r.height()));
  for (float f : {clear.r, clear.g, clear.b}) keys_.push_back(std::bit_cast<std::uint32_t>(f));
  // Entry 0 has no drawable, so looks_[i + 1] describes sorted_[i]. A change of size or clear
  // colour breaks the match at once and drops the whole backdrop.
  looks_.push_back({nullptr, 0, keys_.size()});
  for (WorldDrawable* d : sorted_) {
    const std::size_t begin = keys_.size();
    if (!d->AppendLook(keys_, cam)) {
      // Words appended before the refusal are dropped. The list ends here even if later drawables
      // could be kept, because they must be drawn over this one.
      keys_.resize(begin);
      break;
    }
    looks_.push_back({d, begin, keys_.size()});
  }
  // How many leading looks of this frame a list holds unchanged.
  auto samePrefix = [&](const std::vector<Look>& looks, const std::vector<std::uint32_t>& keys) {
    // Addresses are compared but never followed, so the older lists may still name drawables that
    // have since been removed.
    std::size_t n = 0;
    for (; n < looks.size() && n < looks_.size(); ++n) {
      const Look &a = looks_[n], &b = looks[n];
      if (a.drawable != b.drawable || a.end - a.begin != b.end - b.begin ||
          !std::equal(keys_.begin() + std::ptrdiff_t(a.begin), keys_.begin() + std::ptrdiff_t(a.end),
                      keys.begin() + std::ptrdiff_t(b.begin)))
        break;
    }
    return n;
  };
  // The backdrop holds while everything in it looks the same; it grows over what
  // has stood still since the last frame (a thing that moves every frame never joins).
  std::size_t kept = backLooks_.empty() || samePrefix(backLooks_, backKeys_) < backLooks_.size() ? 0 : backLooks_.size();
  // These are counts of looks, screen entry included, so 1 means that only the screen is
  // unchanged; growing the backdrop needs at least 2.
  const std::size_t still = samePrefix(lastLooks_, lastKeys_);
  if (kept > 0 && !r.RestoreBackdrop()) kept = 0;  // the renderer lost it: draw it all again
  std::size_t reach = kept;
  if (still > kept && still >= 2) {
    // Only what the restored backdrop lacks is drawn. With kept 3 and still 5, sorted_[0] and
    // sorted_[1] are already there, sorted_[2] and sorted_[3] are drawn now, and 4 is returned.
    for (std::size_t i = kept == 0 ? 0 : kept - 1; i + 1 < still; ++i) sorted_[i]->Draw(r, cam);
    // The save must come before Draw goes on to the remaining drawables, or they would be kept in
    // the backdrop too.
    r.SaveBackdrop();
    backLooks_.assign(looks_.begin(), looks_.begin() + std::ptrdiff_t(still));
    // Key ranges lie end to end from 0, so the copied looks' offsets still fit this shortened
    // list.
    backKeys_.assign(keys_.begin(), keys_.begin() + std::ptrdiff_t(looks_[still - 1].end));
    reach = still;
  } else if (kept == 0) {
    backLooks_.clear();
  }
  // This frame's lists become the last frame's; the old ones are cleared and refilled on the next
  // call.
  std::swap(lastLooks_, looks_);
  std::swap(lastKeys_, keys_);
  return reach == 0 ? 0 : reach - 1;
}

}  // namespace eng
