#include "engine/metaball/MetaballRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/core/WorkerPool.h"

namespace eng {

namespace {
// Calls fn(tx0, tx1, ty) for each run of marked tiles [tx0, tx1) along row ty.
template <class Fn>
void ForEachRun(const std::vector<std::uint8_t>& mask, int tilesX, int tilesY, Fn fn) {
  for (int ty = 0; ty < tilesY; ++ty) {
    const std::uint8_t* row = mask.data() + std::size_t(ty) * std::size_t(tilesX);
    for (int tx = 0; tx < tilesX;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tilesX && row[end]) ++end;
      fn(tx, end, ty);
      tx = end;
    }
  }
}


// A slightly different shade per grain makes a heap read as clods, not as paint.
constexpr int kShadeCount = 7;
constexpr float kShades[kShadeCount] = {1.0f, 0.94f, 1.05f, 0.97f, 1.08f, 0.91f, 1.02f};

// SDL_PIXELFORMAT_ABGR8888: red in the low byte, alpha in the high one.
std::uint32_t Pack(Color c, float shade = 1.0f) {
  auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return ch(c.r * shade) | ch(c.g * shade) << 8 | ch(c.b * shade) << 16 | 0xff000000u;
}

// `to` over `from` by a cover given twice: `cover` as an alpha (0..255, rounded) and
// `weight` in 1/256 steps (rounded down). The alpha is the larger of the two; each
// colour channel is from + (to - from) * weight / 256, rounded down: red and blue side
// by side in one multiply, green in another. Over a clear pixel the colour is `to`'s
// (mixed with itself it stays), with no branch to guess wrong.
inline std::uint32_t Mix(std::uint32_t from, std::uint32_t to, std::uint32_t cover, std::uint32_t weight) {
  const std::uint32_t fromA = from >> 24;
  const std::uint32_t a = std::max(fromA, cover);
  const std::uint32_t under = fromA ? from : to;
  const std::uint32_t iw = 256 - weight;
  const std::uint32_t rb = (((under & 0x00ff00ffu) * iw + (to & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
  const std::uint32_t g = (((under >> 8 & 0xffu) * iw + (to >> 8 & 0xffu) * weight) >> 8) & 0xffu;
  return rb | g << 8 | a << 24;
}

// n pixels of one colour, four at a time; the last four (or two) written may overlap
// the ones before, which hold the same colour.
inline void FillRun(std::uint32_t* p, int n, std::uint32_t col) {
  const std::uint32_t four[4] = {col, col, col, col};
  if (n >= 4) {
    std::uint32_t* const last = p + n - 4;
    for (; p < last; p += 4) std::memcpy(p, four, 16);
    std::memcpy(last, four, 16);
  } else if (n >= 2) {
    std::memcpy(p, four, 8);
    std::memcpy(p + n - 2, four, 8);
  } else if (n == 1) {
    *p = col;
  }
}

// A disc's centre is painted at one of this many places across a pixel, each way, at
// most a thirty-second of a pixel from the grain's: every disc's rows are worked out
// once per size and place (Disc), not per grain and frame.
constexpr int kPlaces = 16;

// A rim over a strip that holds nothing but rims of its colour: the larger cover stays.
inline std::uint32_t RimOver(std::uint32_t from, std::uint32_t rim, std::uint32_t cover, std::uint32_t) {
  return (rim & 0x00ffffffu) | std::max(from >> 24, cover) << 24;
}

// The rows of one disc to paint: `count` rows from `rows`, the first at `line`, the
// centre's pixel at `ix`, clipped across to [x0, x1) unless the disc lies within it.
struct DiscSpans {
  const MetaballRenderer::DiscRow* rows;
  int count;
  std::uint32_t* line;
  int stride, ix;
  bool across;
  int x0, x1;
};

// Each row's span filled and its two end pixels laid over what is there by their
// cover (`Over`): smooth edges.
template <std::uint32_t (*Over)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)>
void PaintSpans(const DiscSpans& s, std::uint32_t col) {
  std::uint32_t* line = s.line;
  for (int k = 0; k < s.count; ++k, line += s.stride) {
    const MetaballRenderer::DiscRow& r = s.rows[k];
    if (r.xl > r.xr) continue;
    const int xl = s.ix + r.xl, xr = s.ix + r.xr;
    if (s.across) {
      line[xl] = Over(line[xl], col, r.coverL, r.weightL);
      if (xl == xr) continue;
      FillRun(line + xl + 1, xr - xl - 1, col);
      line[xr] = Over(line[xr], col, r.coverR, r.weightR);
      continue;
    }
    if (xr < s.x0 || xl >= s.x1) continue;
    if (xl >= s.x0) line[xl] = Over(line[xl], col, r.coverL, r.weightL);
    if (xl == xr) continue;
    const int a = std::max(xl + 1, s.x0), e = std::min(xr, s.x1);
    if (a < e) FillRun(line + a, e - a, col);
    if (xr < s.x1) line[xr] = Over(line[xr], col, r.coverR, r.weightR);
  }
}

// Side of the square tiles the picture is kept in, pixels.
constexpr int kTile = 32;
// Spoilt pixels from which painting is shared out over the drawing threads (each
// pixel is painted many times over, by every grain reaching it).
constexpr std::size_t kSpreadFrom = 16 * kTile * kTile;

// std::floor and std::ceil for the screen's range, without a library call per row.
int FloorI(float v) {
  const int i = int(v);
  return i - (float(i) > v);
}
int CeilI(float v) {
  const int i = int(v);
  return i + (float(i) < v);
}

}  // namespace

bool MetaballRenderer::Same(const Blob& a, const Blob& b) {
  // A quarter of a pixel is not worth a repaint: grains in a heap tremble by far less.
  constexpr float kStill = 0.25f;
  return std::fabs(a.x - b.x) < kStill && std::fabs(a.y - b.y) < kStill && a.fill == b.fill && a.outline == b.outline && a.fillRgba == b.fillRgba &&
         a.outlineRgba == b.outlineRgba;
}

MetaballRenderer::~MetaballRenderer() {
  if (stage_ == Stage::Painting) WorkerPool::Shared().Wait();
  ReleaseTexture();
}

void MetaballRenderer::ReleaseTexture() {
  // A texture of a renderer that is gone was freed with it.
  if (texture_ && textureGen_ == Texture::CurrentRendererGeneration()) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureGen_ = -1;
}

MetaballRenderer* MetaballRenderer::For(int sortingOrder) {
  SceneTree* e = SceneTree::TryGet();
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
  pictureValid_ = false;  // a new texture holds none of the picture
  return true;
}

void MetaballRenderer::TilesOf(Blob& b) const {
  // A pixel of slack on every side covers the rims' partly covered end pixels.
  const float rad = b.outline + 1;
  b.tx0 = std::clamp(FloorI(b.x - rad) / kTile, 0, tilesX_);
  b.ty0 = std::clamp(FloorI(b.y - rad) / kTile, 0, tilesY_);
  b.tx1 = std::clamp(FloorI(b.x + rad) / kTile + 1, 0, tilesX_);
  b.ty1 = std::clamp(FloorI(b.y + rad) / kTile + 1, 0, tilesY_);
}

void MetaballRenderer::Mark(std::vector<std::uint8_t>& tiles, const Blob& b) const {
  for (int ty = b.ty0; ty < b.ty1; ++ty)
    for (int tx = b.tx0; tx < b.tx1; ++tx) tiles[std::size_t(ty * tilesX_ + tx)] = 1;
}

int MetaballRenderer::DiscFor(float radius) {
  for (std::size_t i = 0; i < discs_.size(); ++i)
    if (discs_[i].radius == radius) {
      discs_[i].used = true;
      return int(i);
    }
  std::size_t slot = 0;
  while (slot < discs_.size() && discs_[slot].used) ++slot;
  if (slot == discs_.size()) discs_.emplace_back();
  Disc& d = discs_[slot];
  d.radius = radius;
  d.used = true;
  // Rows from the highest any place reaches to the lowest, pixels from the centre's.
  d.top = FloorI(0.5f / kPlaces - radius);
  d.count = CeilI((kPlaces - 0.5f) / kPlaces + radius) - d.top + 1;
  d.minXl = 0;
  d.maxXr = 0;
  d.rows.assign(std::size_t(kPlaces * kPlaces) * std::size_t(d.count), DiscRow{1, 0, 0, 0, 0, 0});
  auto cover = [](float k) { return std::uint8_t(std::clamp(k, 0.0f, 1.0f) * 255 + 0.5f); };
  auto weight = [](float k) { return std::uint16_t(int(std::clamp(k, 0.0f, 1.0f) * 256)); };
  const float rad2 = radius * radius;
  for (int py = 0; py < kPlaces; ++py)
    for (int px = 0; px < kPlaces; ++px) {
      const float cx = (float(px) + 0.5f) / kPlaces, cy = (float(py) + 0.5f) / kPlaces;
      DiscRow* rows = d.rows.data() + std::size_t(py * kPlaces + px) * std::size_t(d.count);
      for (int k = 0; k < d.count; ++k) {
        const float dy = float(d.top + k) + 0.5f - cy, h2 = rad2 - dy * dy;
        if (h2 <= 0) continue;
        const float hw = std::sqrt(h2), left = cx - hw, right = cx + hw;
        const int xl = FloorI(left), xr = FloorI(right);
        DiscRow& row = rows[k];
        row.xl = std::int16_t(xl);
        row.xr = std::int16_t(xr);
        // One pixel wide: its cover is the span's width.
        const float kl = xl == xr ? right - left : float(xl + 1) - left, kr = right - float(xr);
        row.coverL = cover(kl);
        row.weightL = weight(kl);
        row.coverR = cover(kr);
        row.weightR = weight(kr);
        d.minXl = std::min(d.minXl, xl);
        d.maxXr = std::max(d.maxXr, xr);
      }
    }
  return int(slot);
}

void MetaballRenderer::Place(Blob& b) const {
  b.ix = FloorI(b.x);
  b.iy = FloorI(b.y);
  const int px = std::min(kPlaces - 1, int((b.x - float(b.ix)) * kPlaces));
  const int py = std::min(kPlaces - 1, int((b.y - float(b.iy)) * kPlaces));
  b.place = std::uint16_t(py * kPlaces + px);
}

void MetaballRenderer::Paint(const Blob& b, bool outline, bool oneRim, const Clip& clip) {
  const Disc& d = discs_[std::size_t(outline ? b.rimDisc : b.fillDisc)];
  const DiscRow* rows = d.rows.data() + std::size_t(b.place) * std::size_t(d.count);
  const int top = b.iy + d.top;
  const int k0 = std::max(0, clip.y0 - top), k1 = std::min(d.count, clip.y1 - top);
  if (k0 >= k1) return;
  // A disc wholly inside the strip across needs no clipping, row by row.
  const bool across = b.ix + d.minXl >= clip.x0 && b.ix + d.maxXr < clip.x1;
  std::uint32_t* line = pixels_.data() + std::size_t(top + k0) * std::size_t(picW_);
  const DiscSpans spans{rows + k0, k1 - k0, line, picW_, b.ix, across, clip.x0, clip.x1};
  if (outline && oneRim) PaintSpans<RimOver>(spans, b.outlineRgba);
  else PaintSpans<Mix>(spans, outline ? b.outlineRgba : b.fillRgba);
}

void MetaballRenderer::Prepare(Renderer& r, const Camera& cam) {
  if (stage_ == Stage::Painting) Finish();  // the last frame painted and never drew it
  stage_ = Stage::Nothing;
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
  for (Disc& d : discs_) d.used = false;
  for (auto& ref : spawners_) {
    MetaballSpawner& s = *ref.get();  // dead ones were dropped above
    const float rr = s.radius() * ppu;
    const float fill = rr * fillScale;
    const float outline = fill + std::max(1.5f, rr * outlineWidth);
    const std::int16_t fillDisc = std::int16_t(DiscFor(fill)), rimDisc = std::int16_t(DiscFor(outline));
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
      if (x < -outline || y < -outline || x > screenW + outline || y > screenH + outline) continue;
      Blob& b = blobs_.emplace_back();
      b.x = x;
      b.y = y;
      b.fill = fill;
      b.outline = outline;
      b.fillRgba = fills[i % kShadeCount];
      b.outlineRgba = rim;
      b.fillDisc = fillDisc;
      b.rimDisc = rimDisc;
      Place(b);
    }
  }
  // Discs of sizes no grain has now (the camera zoomed) are let go.
  for (Disc& d : discs_)
    if (!d.used) {
      d.radius = -1;
      d.rows = {};
    }
  // An offscreen software frame takes the picture straight from its pixels; a window
  // needs it in a texture.
  const bool inFrame = r.CanBlendInFrame();
  if (blobs_.empty() || (!inFrame && !EnsureTexture(r))) {
    // Nothing kept: the next heap is painted afresh.
    painted_.clear();
    pictureValid_ = false;
    return;
  }
  inFrame_ = inFrame;

  if (picW_ != screenW || picH_ != screenH) {
    picW_ = screenW;
    picH_ = screenH;
    tilesX_ = (screenW + kTile - 1) / kTile;
    tilesY_ = (screenH + kTile - 1) / kTile;
    pictureValid_ = false;
  }
  for (Blob& b : blobs_) TilesOf(b);
  const std::size_t tileCount = std::size_t(tilesX_) * std::size_t(tilesY_);
  dirty_.assign(tileCount, 0);
  used_.assign(tileCount, 0);
  for (const Blob& b : blobs_) Mark(used_, b);
  if (!pictureValid_) {
    // A fresh texture holds nothing of ours: every tile with dirt is painted and
    // sent, and the rest is never drawn until a grain marks it.
    pixels_.assign(std::size_t(picW_) * std::size_t(picH_), 0u);
    dirty_ = used_;
  } else {
    // A grain that moved, came or went spoils the tiles it left and the ones it
    // reached. Grains are compared by their place in the list, which holds while
    // no grain before them comes or goes: the usual case, as heaps settle.
    const std::size_t common = std::min(blobs_.size(), painted_.size());
    // A grain that barely moved keeps the place it was painted at, so that creeping
    // by tiny steps still adds up to a repaint once it has gone far enough.
    for (std::size_t i = 0; i < common; ++i)
      if (Same(blobs_[i], painted_[i])) {
        blobs_[i] = painted_[i];
      } else {
        Mark(dirty_, blobs_[i]);
        Mark(dirty_, painted_[i]);
      }
    for (std::size_t i = common; i < blobs_.size(); ++i) Mark(dirty_, blobs_[i]);
    for (std::size_t i = common; i < painted_.size(); ++i) Mark(dirty_, painted_[i]);
  }

  // Runs of spoilt tiles along each row of tiles, painted as one strip each. Strips
  // share no pixel, so they are painted side by side on the drawing threads, each in
  // the same order as alone, while this thread draws what lies under the dirt; the
  // texture takes them afterwards, on this thread.
  strips_.clear();
  ForEachRun(dirty_, tilesX_, tilesY_, [&](int tx, int end, int ty) {
    strips_.push_back({tx * kTile, ty * kTile, std::min(end * kTile, picW_), std::min((ty + 1) * kTile, picH_)});
  });
  // The grains that reach each row of tiles, in list order.
  rowBlobs_.resize(std::size_t(tilesY_));
  for (auto& row : rowBlobs_) row.clear();
  if (!strips_.empty())
    for (std::size_t i = 0; i < blobs_.size(); ++i)
      for (int ty = blobs_[i].ty0; ty < blobs_[i].ty1; ++ty) rowBlobs_[std::size_t(ty)].push_back(std::uint32_t(i));
  std::size_t spoilt = 0;
  for (const Clip& c : strips_) spoilt += std::size_t(c.x1 - c.x0) * std::size_t(c.y1 - c.y0);
  stage_ = Stage::Painting;
  if (spoilt >= kSpreadFrom) {
    WorkerPool::Shared().Start(strips_.size(), [this](std::size_t k) { PaintStrip(strips_[k]); });
    startedPaint_ = true;
  } else {
    for (const Clip& clip : strips_) PaintStrip(clip);
    startedPaint_ = false;
  }
}

void MetaballRenderer::PaintStrip(const Clip& clip) {
  for (int y = clip.y0; y < clip.y1; ++y)
    std::fill_n(pixels_.data() + std::size_t(y) * std::size_t(picW_) + std::size_t(clip.x0),
                std::size_t(clip.x1 - clip.x0), 0u);
  auto touches = [&](const Blob& b) {
    const float rad = b.outline + 1;
    return b.x + rad >= float(clip.x0) && b.x - rad < float(clip.x1) && b.y + rad >= float(clip.y0) &&
           b.y - rad < float(clip.y1);
  };
  // The grains of this strip, in list order (each strip on its own thread: a list each).
  thread_local std::vector<std::uint32_t> mine;
  mine.clear();
  bool oneRim = true;
  for (std::uint32_t i : rowBlobs_[std::size_t(clip.y0 / kTile)])
    if (touches(blobs_[i])) {
      oneRim = oneRim && blobs_[i].outlineRgba == blobs_[mine.empty() ? i : mine.front()].outlineRgba;
      mine.push_back(i);
    }
  // Every outline first, so that one heap shows a single rim around all its grains: a
  // pixel ends with the rim colour of the largest cover, the fills go over it.
  for (std::uint32_t i : mine) Paint(blobs_[i], true, oneRim, clip);
  for (std::uint32_t i : mine) Paint(blobs_[i], false, oneRim, clip);
}

void MetaballRenderer::Finish() {
  if (startedPaint_) WorkerPool::Shared().Wait();
  startedPaint_ = false;
  if (!inFrame_)
    for (const Clip& clip : strips_) {
      const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
      SDL_UpdateTexture(texture_, &rect,
                        pixels_.data() + std::size_t(clip.y0) * std::size_t(picW_) + std::size_t(clip.x0),
                        picW_ * 4);
    }
  painted_.swap(blobs_);
  pictureValid_ = true;
}

void MetaballRenderer::Draw(Renderer& r, const Camera& cam) {
  // Drawn without being prepared first (not through the world's drawing): all at once.
  if (stage_ == Stage::Idle) Prepare(r, cam);
  if (stage_ == Stage::Nothing) {
    stage_ = Stage::Idle;
    return;
  }
  if (stage_ == Stage::Painting) Finish();
  stage_ = Stage::Idle;
  const bool inFrame = inFrame_;
  // Only tiles with dirt are blended onto the frame: the rest of the picture is clear.
  usedRuns_.clear();
  ForEachRun(used_, tilesX_, tilesY_, [&](int tx, int end, int ty) {
    usedRuns_.push_back({tx * kTile, ty * kTile, std::min(end * kTile, picW_) - tx * kTile,
                         std::min((ty + 1) * kTile, picH_) - ty * kTile});
  });
  if (!inFrame || !r.BlendInFrame(pixels_.data(), picW_, usedRuns_))
    for (const Renderer::PixelRect& u : usedRuns_) {
      const SDL_Rect rect{u.x, u.y, u.w, u.h};
      SDL_RenderCopy(r.sdl(), texture_, &rect, &rect);
    }
  drawn_ = int(painted_.size());
}

}  // namespace eng
