#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SoftRaster.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/SoftScale.h"
#include "engine/render/Texture.h"

namespace eng {

std::string FindFontFile() {
  if (const char* env = std::getenv("KELVORIGS_FONT"))
    if (std::filesystem::exists(env)) return env;
  static const char* kCandidates[] = {
      "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf",
      "/usr/share/fonts/truetype/nanum/NanumSquareRoundR.ttf",
      "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf",
      "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
  };
  for (const char* c : kCandidates)
    if (std::filesystem::exists(c)) return c;
  // Ask fontconfig for anything that covers Korean.
  if (FILE* p = popen("fc-match -f '%{file}' ':lang=ko' 2>/dev/null", "r")) {
    char buf[1024] = {0};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    std::string f(buf, n);
    if (!f.empty() && std::filesystem::exists(f)) return f;
  }
  return {};
}

// Fonts by pixel size and rendered text by content; both text caches are bounded (the
// pictures in bytes too).
// A text is kept as white glyphs with their coverage in alpha; its colour and alpha
// are laid on where it is drawn, so one picture serves every colour and every step
// of a fade.
class FontCache {
 public:
  explicit FontCache(SDL_Renderer* r) : r_(r) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) Log::Error(std::string("Text is off: ") + TTF_GetError());
    file_ = FindFontFile();
    if (file_.empty()) Log::Error("No font with Hangul found; texts are not drawn (set KELVORIGS_FONT)");
  }
  ~FontCache() {
    for (auto& e : texts_) Free(e);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  }
  TTF_Font* Font(int px) {
    if (file_.empty()) return nullptr;
    auto it = fonts_.find(px);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file_.c_str(), px);
    fonts_[px] = f;
    return f;
  }
  struct Entry {
    std::string key;
    SDL_Surface* pixels;        // RGBA32
    mutable SDL_Texture* tex = nullptr;  // uploaded on first draw through SDL
    int w, h;
  };
  const Entry* Text(const std::string& s, int px, int wrap, int align) {
    std::string key = Key(s, px, wrap) + std::to_string(align);
    if (auto hit = index_.find(key); hit != index_.end()) {
      texts_.splice(texts_.begin(), texts_, hit->second);  // most recently used first
      return &texts_.front();
    }
    SDL_Surface* surf = Render(s, px, wrap, align);
    if (!surf) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return nullptr;
    texts_.push_front(Entry{key, rgba, nullptr, rgba->w, rgba->h});
    index_[texts_.front().key] = texts_.begin();
    textBytes_ += Bytes(texts_.front());
    // The least recently drawn go first, the one just made last of all.
    while (texts_.size() > 1 && (texts_.size() > 256 || textBytes_ > kTextBytes)) {
      textBytes_ -= Bytes(texts_.back());
      Free(texts_.back());
      index_.erase(texts_.back().key);
      texts_.pop_back();
    }
    return &texts_.front();
  }
  SDL_Texture* Upload(const Entry& e) {
    if (!e.tex) e.tex = SDL_CreateTextureFromSurface(r_, e.pixels);
    return e.tex;
  }
  // Size of s wrapped at `wrap` pixels (0 x 0 when it cannot be drawn). Best fit asks
  // this every frame, so the answers are kept.
  struct Size {
    int w, h;
  };
  Size Measure(const std::string& s, int px, int wrap) {
    std::string key = Key(s, px, wrap);
    if (auto hit = sizes_.find(key); hit != sizes_.end()) return hit->second;
    Size size{0, 0};
    if (SDL_Surface* surf = Render(s, px, wrap, 0)) {
      size = {surf->w, surf->h};
      SDL_FreeSurface(surf);
    }
    if (sizes_.size() >= 4096) sizes_.clear();
    sizes_.emplace(std::move(key), size);
    return size;
  }

 private:
  static std::string Key(const std::string& s, int px, int wrap) {
    return std::to_string(px) + "|" + std::to_string(wrap) + "|" + s + "|";
  }
  SDL_Surface* Render(const std::string& s, int px, int wrap, int align) {
    TTF_Font* f = Font(px);
    if (!f) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    // Wrapped lines follow the label's own alignment (centred labels stay centred).
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    return TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, Uint32(std::max(1, wrap)));
  }
  static std::size_t Bytes(const Entry& e) { return std::size_t(e.w) * std::size_t(e.h) * 4; }
  static void Free(Entry& e) {
    if (e.tex) SDL_DestroyTexture(e.tex);
    SDL_FreeSurface(e.pixels);
  }
  SDL_Renderer* r_;
  std::string file_;
  std::map<int, TTF_Font*> fonts_;
  // Rendered texts kept: at most 256 of them, in at most this many bytes of pixels.
  static constexpr std::size_t kTextBytes = std::size_t(4) << 20;
  std::list<Entry> texts_;
  std::size_t textBytes_ = 0;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::unordered_map<std::string, Size> sizes_;
};

Renderer::Renderer() = default;

Renderer::~Renderer() {
  fonts_.reset();
  for (ScaledTile& tile : tiles_) tile.Free();
  tiles_.clear();
  tileIndex_.clear();
  if (scratch_) SDL_FreeSurface(scratch_);
  if (bandTarget_) SDL_DestroyTexture(bandTarget_);
  ++Texture::CurrentRendererGeneration();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (target_) SDL_FreeSurface(target_);
}

namespace {
// The colour most of a row of RGBA32 pixels has (near colours counted as one): the
// sky's or the ground's, whatever stands in front of it here and there.
SDL_Color MostOfRow(const Uint8* rgba, int n) {
  std::vector<int> count(4096, 0);
  int best = 0;
  for (int i = 0; i < n; ++i) {
    const Uint8* p = rgba + 4 * i;
    const int bin = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
    if (++count[std::size_t(bin)] > count[std::size_t(best)]) best = bin;
  }
  long r = 0, g = 0, b = 0, k = 0;
  for (int i = 0; i < n; ++i) {
    const Uint8* p = rgba + 4 * i;
    if (((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)) != best) continue;
    r += p[0], g += p[1], b += p[2], ++k;
  }
  if (k == 0) return {0, 0, 0, 255};
  return {Uint8(r / k), Uint8(g / k), Uint8(b / k), 255};
}
}  // namespace

Renderer::PixelRect Renderer::ScreenBand(int outputW, int outputH) {
  if (outputW <= 0 || outputH <= outputW) return {0, 0, std::max(outputW, 0), std::max(outputH, 0)};
  const int h = std::max(1, (outputW * 9 + 8) / 16);
  return {0, (outputH - h) / 2, outputW, h};
}

bool Renderer::Init(bool headless, int width, int height, const std::string& title) {
  headless_ = headless;
  // A phone or tablet turns the game only between its two landscape sides.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  if (headless) {
    SetOutputSize(width, height);
    target_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target_) return false;
    sdl_ = SDL_CreateSoftwareRenderer(target_);
  } else {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("No display: ") + SDL_GetError());
      return false;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      Log::Error(std::string("No window: ") + SDL_GetError());
      return false;
    }
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    OnWindowResized();
  }
  if (!sdl_) return false;
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  fonts_ = std::make_unique<FontCache>(sdl_);
  return true;
}

void Renderer::SetOutputSize(int outputW, int outputH) {
  outW_ = outputW;
  outH_ = outputH;
  band_ = ScreenBand(outputW, outputH);
  w_ = band_.w;
  h_ = band_.h;
  if (!window_ || !sdl_) return;
  const bool whole = band_.w == outW_ && band_.h == outH_;
  int tw = 0, th = 0;
  if (bandTarget_ && (whole || SDL_QueryTexture(bandTarget_, nullptr, nullptr, &tw, &th) != 0 || tw != w_ || th != h_)) {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_DestroyTexture(bandTarget_);
    bandTarget_ = nullptr;
  }
  if (!whole && !bandTarget_) {
    bandTarget_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
    // Without a texture to draw into, the game draws on the whole window.
    if (!bandTarget_ || SDL_SetRenderTarget(sdl_, bandTarget_) != 0) {
      if (bandTarget_) SDL_DestroyTexture(bandTarget_);
      bandTarget_ = nullptr;
      band_ = {0, 0, outW_, outH_};
      w_ = outW_;
      h_ = outH_;
    }
  }
}

void Renderer::OnWindowResized() {
  if (!sdl_ || !window_) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) SetOutputSize(w, h);
}

void Renderer::PresentBand() {
  // The edge colours change with the scene, not from frame to frame: read a few times a second.
  if (frame_ % 15 == 1 || !edgesRead_) {
    std::vector<Uint8> row(std::size_t(w_) * 4);
    const SDL_Rect top{0, 0, w_, 1}, bottom{0, h_ - 1, w_, 1};
    auto keep = [&](const SDL_Rect& r, std::uint8_t* to) {
      if (SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_RGBA32, row.data(), w_ * 4) != 0) return;
      const SDL_Color c = MostOfRow(row.data(), w_);
      to[0] = c.r, to[1] = c.g, to[2] = c.b;
    };
    keep(top, sky_);
    keep(bottom, ground_);
    edgesRead_ = true;
  }
  SDL_SetRenderTarget(sdl_, nullptr);
  const SDL_Rect band{band_.x, band_.y, band_.w, band_.h};
  const SDL_Rect above{0, 0, outW_, band_.y}, below{0, band_.y + band_.h, outW_, outH_ - band_.y - band_.h};
  SDL_SetRenderDrawColor(sdl_, sky_[0], sky_[1], sky_[2], 255);
  SDL_RenderFillRect(sdl_, &above);
  SDL_SetRenderDrawColor(sdl_, ground_[0], ground_[1], ground_[2], 255);
  SDL_RenderFillRect(sdl_, &below);
  SDL_SetTextureBlendMode(bandTarget_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(sdl_, bandTarget_, nullptr, &band);
  SDL_RenderPresent(sdl_);
  SDL_SetRenderTarget(sdl_, bandTarget_);
}

void Renderer::BeginFrame(Color c) {
  // The clear waits for the first drawing: a backdrop put back makes it needless.
  clear_ = c;
  if (++frame_ % 16 == 0) SweepScaled();
  clearPending_ = true;
}

void Renderer::EnsureCleared() {
  if (!clearPending_ || !sdl_) return;
  clearPending_ = false;
  const Color& c = clear_;
  SDL_SetRenderDrawColor(sdl_, Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255);
  SDL_RenderClear(sdl_);
}

void Renderer::EndFrame() {
  EnsureCleared();
  if (window_ && bandTarget_) PresentBand();
  else if (window_) SDL_RenderPresent(sdl_);
}

void Renderer::SaveBackdrop() {
  if (!CanKeepBackdrop()) return;
  EnsureCleared();
  SDL_RenderFlush(sdl_);
  const std::size_t n = std::size_t(target_->pitch / 4) * std::size_t(target_->h);
  backdrop_.resize(n);
  std::memcpy(backdrop_.data(), target_->pixels, n * 4);
}

bool Renderer::RestoreBackdrop() {
  const std::size_t n = target_ ? std::size_t(target_->pitch / 4) * std::size_t(target_->h) : 0;
  if (!CanKeepBackdrop() || n == 0 || backdrop_.size() != n) {
    EnsureCleared();
    return false;
  }
  SDL_RenderFlush(sdl_);
  std::memcpy(target_->pixels, backdrop_.data(), n * 4);
  clearPending_ = false;
  return true;
}

void Renderer::ScaledTile::Free() {
  if (gpu) SDL_DestroyTexture(gpu);
  if (pixels) SDL_FreeSurface(pixels);
  gpu = nullptr;
  pixels = nullptr;
}

std::size_t Renderer::KeyHash::operator()(const SizeKey& k) const {
  std::size_t h = std::hash<std::uint64_t>()(k.serial);
  for (int v : {k.w, k.h, k.flip}) h = h * 1000003u ^ std::size_t(unsigned(v));
  return h;
}

std::size_t Renderer::KeyHash::operator()(const TileKey& k) const {
  return (*this)(k.size) * 31u ^ std::size_t(unsigned(k.tx)) * 8191u ^ std::size_t(unsigned(k.ty));
}

bool Renderer::KeepSize(const Texture* tex, int w, int h, int flip) {
  auto [it, fresh] = sizesSeen_.try_emplace(SizeKey{tex->serial(), w, h, flip}, SeenSize{frame_, false});
  if (fresh) return false;
  SeenSize& seen = it->second;
  if (seen.frame != frame_) {
    seen.keep = frame_ - seen.frame <= kSeenFrames;
    seen.frame = frame_;
  }
  return seen.keep;
}

void Renderer::SweepScaled() {
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    const std::shared_ptr<Texture> owner = it->owner.lock();
    if (owner && owner->version() == it->version && frame_ - it->usedFrame <= kKeepFrames) {
      ++it;
      continue;
    }
    tileBytes_ -= it->bytes;
    tileIndex_.erase(it->key);
    it->Free();
    it = tiles_.erase(it);
  }
  std::erase_if(sizesSeen_, [&](const auto& kv) { return frame_ - kv.second.frame > kSeenFrames; });
  if (scratch_ && frame_ - scratchUsed_ > kKeepFrames) {
    SDL_FreeSurface(scratch_);
    scratch_ = nullptr;
  }
}

void Renderer::DrawScaled(Texture* tex, PixelRect to, int flip, Uint8 r, Uint8 g, Uint8 b, Uint8 a, bool direct) {
  SDL_Surface* own = tex->surface();
  const soft::ConstPixels from{static_cast<const std::uint32_t*>(own->pixels), own->w, own->h, own->pitch / 4};
  // The part on screen, in the scaled picture's own pixels.
  const int vx0 = std::max(0, -to.x), vy0 = std::max(0, -to.y);
  const int vx1 = std::min(to.w, w_ - to.x), vy1 = std::min(to.h, h_ - to.y);
  if (vx1 <= vx0 || vy1 <= vy0) return;
  // Pixels x0.. of row y0.. of the picture scaled to `to` and flipped, `out` wide and high.
  auto scale = [&](int x0, int y0, soft::Pixels out) {
    const int ux0 = flip & SDL_FLIP_HORIZONTAL ? to.w - x0 - out.w : x0;
    const int uy0 = flip & SDL_FLIP_VERTICAL ? to.h - y0 - out.h : y0;
    soft::ScaleRegion(from, to.w, to.h, ux0, uy0, out);
    if (flip & SDL_FLIP_HORIZONTAL)
      for (int y = 0; y < out.h; ++y) std::reverse(out.px + y * out.pitch, out.px + y * out.pitch + out.w);
    if (flip & SDL_FLIP_VERTICAL)
      for (int y = 0; y < out.h / 2; ++y)
        std::swap_ranges(out.px + y * out.pitch, out.px + y * out.pitch + out.w, out.px + (out.h - 1 - y) * out.pitch);
  };
  const bool opaque = tex->opaque();
  // Drawn at this size for the first time, or the size animates: the tiles on screen
  // are scaled one by one into one scratch tile, this once.
  const bool keep = KeepSize(tex, to.w, to.h, flip);
  constexpr int T = kScaledTile;
  for (int ty = vy0 / T; ty * T < vy1; ++ty)
    for (int tx = vx0 / T; tx * T < vx1; ++tx) {
      const int x0 = tx * T, y0 = ty * T, w = std::min(T, to.w - x0), h = std::min(T, to.h - y0);
      if (!keep) {
        if (!scratch_) scratch_ = SDL_CreateRGBSurfaceWithFormat(0, kScaledTile, kScaledTile, 32, SDL_PIXELFORMAT_RGBA32);
        if (!scratch_) return;
        scratchUsed_ = frame_;
        // Only the tile's part on screen.
        const int cx0 = std::max(x0, vx0), cy0 = std::max(y0, vy0);
        const int cw = std::min(x0 + w, vx1) - cx0, ch = std::min(y0 + h, vy1) - cy0;
        scale(cx0, cy0, {static_cast<std::uint32_t*>(scratch_->pixels), cw, ch, scratch_->pitch / 4});
        SDL_Texture* gpu = direct ? nullptr : SDL_CreateTextureFromSurface(sdl_, scratch_);
        Blit(scratch_, gpu, {0, 0, cw, ch}, {to.x + cx0, to.y + cy0, cw, ch}, r, g, b, a, opaque, direct);
        if (gpu) SDL_DestroyTexture(gpu);
        continue;
      }
      const TileKey key{{tex->serial(), to.w, to.h, flip}, tx, ty};
      auto hit = tileIndex_.find(key);
      if (hit != tileIndex_.end() && hit->second->version != tex->version()) {
        tileBytes_ -= hit->second->bytes;
        hit->second->Free();
        tiles_.erase(hit->second);
        tileIndex_.erase(hit);
        hit = tileIndex_.end();
      }
      if (hit == tileIndex_.end()) {
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        // The least recently drawn tiles make room.
        while (!tiles_.empty() && tileBytes_ + bytes > kScaledCacheBytes) {
          tileBytes_ -= tiles_.back().bytes;
          tileIndex_.erase(tiles_.back().key);
          tiles_.back().Free();
          tiles_.pop_back();
        }
        SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!pic) continue;
        scale(x0, y0, {static_cast<std::uint32_t*>(pic->pixels), w, h, pic->pitch / 4});
        ScaledTile tile{key, pic, nullptr, tex->weakSelf(), tex->version(), frame_, bytes};
        if (!direct) {
          tile.gpu = SDL_CreateTextureFromSurface(sdl_, pic);
          SDL_FreeSurface(pic);
          tile.pixels = nullptr;
          if (!tile.gpu) continue;
        }
        tiles_.push_front(tile);
        tileBytes_ += bytes;
        hit = tileIndex_.emplace(key, tiles_.begin()).first;
      } else {
        tiles_.splice(tiles_.begin(), tiles_, hit->second);
        hit->second->usedFrame = frame_;
      }
      const ScaledTile& tile = *hit->second;
      Blit(tile.pixels, tile.gpu, {0, 0, w, h}, {to.x + x0, to.y + y0, w, h}, r, g, b, a, opaque, direct);
    }
}

void Renderer::Blit(SDL_Surface* pixels, SDL_Texture* t, PixelRect from, PixelRect onto, Uint8 r, Uint8 g, Uint8 b,
                    Uint8 a, bool opaque, bool direct) {
  SDL_Rect src{from.x, from.y, from.w, from.h};
  const SDL_BlendMode mode = opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (direct) {
    // What SDL has queued lands first.
    SDL_RenderFlush(sdl_);
    SDL_Rect to{onto.x, onto.y, onto.w, onto.h};
    const bool tinted = r != 255 || g != 255 || b != 255 || a != 255;
    const bool inside = src.x >= 0 && src.y >= 0 && src.x + src.w <= pixels->w && src.y + src.h <= pixels->h;
    if (tintedInFrame && tinted && inside && to.w == src.w && to.h == src.h &&
        pixels->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(pixels)) {
      // Tinted or faded (a pressed button, a panel fading in): the way turned
      // pictures are drawn, many times cheaper than SDL's modulated copy.
      const int pitch = pixels->pitch / 4;
      const soft::ConstPixels pic{static_cast<const std::uint32_t*>(pixels->pixels) + src.y * pitch + src.x, src.w,
                                  src.h, pitch};
      DrawInFrame(pic, to.x, to.y, soft::Tint{r, g, b, a});
      return;
    }
    SDL_SetSurfaceBlendMode(pixels, mode);
    SDL_SetSurfaceColorMod(pixels, r, g, b);
    SDL_SetSurfaceAlphaMod(pixels, a);
    if (to.w == src.w && to.h == src.h) {
      SDL_BlitSurface(pixels, &src, target_, &to);
    } else {
      SDL_SetSurfaceRLE(pixels, 0);
      SDL_BlitScaled(pixels, &src, target_, &to);
    }
    return;
  }
  if (!t) return;
  const SDL_FRect dst{float(onto.x), float(onto.y), float(onto.w), float(onto.h)};
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_SetTextureAlphaMod(t, a);
  SDL_RenderCopyF(sdl_, t, &src, &dst);
}

void Renderer::FillRect(const SDL_FRect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (a < 255 && tintedInFrame && target_ && software_) {
    // SDL blends a fill into this frame's pixel format one channel at a time, for
    // every pixel: the way turned pictures are drawn is many times cheaper. The
    // rectangle is cut to whole pixels as SDL cuts it.
    SDL_RenderFlush(sdl_);
    const soft::Pixels frame{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4};
    const float x0 = float(int(rect.x)), y0 = float(int(rect.y));
    const float x1 = x0 + float(std::max(1, int(rect.w))), y1 = y0 + float(std::max(1, int(rect.h)));
    const Vec2 q[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    soft::DrawQuad(frame, nullptr, q, nullptr, soft::Tint{r, g, b, a});
    return;
  }
  // An opaque fill is a plain store: the software renderer blends every pixel of
  // a fill in blend mode, even at full alpha.
  SDL_SetRenderDrawBlendMode(sdl_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, r, g, b, a);
  SDL_RenderFillRectF(sdl_, &rect);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* Renderer::Upload(Texture* t) {
  if (!t) return nullptr;
  if (!t->gpu() && t->surface()) {
    SDL_Texture* g = SDL_CreateTextureFromSurface(sdl_, t->surface());
    if (g) SDL_SetTextureBlendMode(g, SDL_BLENDMODE_BLEND);
    t->setGpu(g);
  }
  return t->gpu();
}

void Renderer::DrawQuadBatch(Texture* tex, const BatchQuad* quads, std::size_t count) {
  if (count == 0) return;
  EnsureCleared();
  auto col = [](Color c) {
    return SDL_Color{Uint8(std::clamp(c.r, 0.f, 1.f) * 255), Uint8(std::clamp(c.g, 0.f, 1.f) * 255),
                     Uint8(std::clamp(c.b, 0.f, 1.f) * 255), Uint8(std::clamp(c.a, 0.f, 1.f) * 255)};
  };
  SDL_Surface* surf = tex ? tex->surface() : nullptr;
  const bool cpu = target_ && software_ && (!tex || (surf && surf->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surf)));
  if (cpu) {
    SDL_RenderFlush(sdl_);
    const soft::Pixels dst{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4};
    const soft::ConstPixels src = surf ? soft::ConstPixels{static_cast<const std::uint32_t*>(surf->pixels), surf->w,
                                                           surf->h, surf->pitch / 4}
                                       : soft::ConstPixels{};
    for (std::size_t i = 0; i < count; ++i) {
      const BatchQuad& b = quads[i];
      if (b.tint.a <= 0.0f) continue;
      Vec2 q[4];
      for (int k = 0; k < 4; ++k) q[k] = {b.p[k].x, float(h_) - b.p[k].y};
      const SDL_Color c = col(b.tint);
      soft::DrawQuad(dst, surf ? &src : nullptr, q, b.uv, soft::Tint{c.r, c.g, c.b, c.a});
    }
    return;
  }
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  v.reserve(count * 4);
  idx.reserve(count * 6);
  for (std::size_t i = 0; i < count; ++i) {
    const BatchQuad& b = quads[i];
    const int base = int(v.size());
    const SDL_Color c = col(b.tint);
    for (int k = 0; k < 4; ++k) v.push_back({{b.p[k].x, float(h_) - b.p[k].y}, c, {b.uv[k].x, b.uv[k].y}});
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
  }
  SDL_RenderGeometry(sdl_, Upload(tex), v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Renderer::DrawQuad(Texture* tex, const Vec2 p[4], const Vec2 uv[4], Color tint) {
  if (tint.a <= 0.0f) return;
  EnsureCleared();
  // Unrotated quads (all of the interface, most sprites) go through the blitter:
  // faster, and free of the software rasteriser's trouble with large triangles.
  const bool axisAligned = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x &&
                           uv[0].y == uv[1].y && uv[1].x == uv[2].x && uv[2].y == uv[3].y && uv[3].x == uv[0].x;
  if (axisAligned) {
    const float x0 = std::min(p[0].x, p[2].x), x1 = std::max(p[0].x, p[2].x);
    const float y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
    if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) return;
    SDL_FRect dst{x0, float(h_) - y1, x1 - x0, y1 - y0};
    const Uint8 r = Uint8(std::clamp(tint.r, 0.f, 1.f) * 255), g = Uint8(std::clamp(tint.g, 0.f, 1.f) * 255),
                b = Uint8(std::clamp(tint.b, 0.f, 1.f) * 255), a = Uint8(std::clamp(tint.a, 0.f, 1.f) * 255);
    // Offscreen software frames copy straight from the pictures' own pixels, as
    // SDL's software renderer would from its copies of them: no upload, no second copy.
    const bool direct = software_ && target_ && tex && tex->surface();
    SDL_Texture* t = direct ? nullptr : Upload(tex);
    if (!t && !direct) {
      FillRect(dst, r, g, b, a);
      return;
    }
    // Which texture corner lands on the screen's lower-left decides the flips.
    const bool flipH = (uv[1].x < uv[0].x) != (p[1].x < p[0].x);
    const bool flipV = (uv[3].y > uv[0].y) != (p[3].y < p[0].y);
    const float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
    const float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
    SDL_Rect src{int(std::lround(u0 * tex->width())), int(std::lround(v0 * tex->height())),
                 std::max(1, int(std::lround((u1 - u0) * tex->width()))),
                 std::max(1, int(std::lround((v1 - v0) * tex->height())))};
    const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    if (software_) {
      // The software blitter is quick for unscaled, unflipped copies and slow for
      // everything else, so a picture drawn at another size (or mirrored) is scaled
      // first (see DrawScaled) and then copied as it is.
      // Whole pixels from rounded edges, so pictures laid edge to edge leave no seam.
      const long ix0 = std::lround(dst.x), iy0 = std::lround(dst.y);
      int w = int(std::lround(dst.x + dst.w) - ix0), h = int(std::lround(dst.y + dst.h) - iy0);
      if (dst.w > float(w_) && dst.h > float(h_)) {
        // Larger than the frame (a backdrop stretched over the level): the size comes
        // from the picture's own size alone, since rounding its edges would flip it
        // between sizes a pixel apart as the camera moves, each with copies of its own.
        w = int(std::lround(dst.w));
        h = int(std::lround(dst.h));
      }
      const bool whole = src.x == 0 && src.y == 0 && src.w == tex->width() && src.h == tex->height();
      if (whole && w > 0 && h > 0 && tex->plainWhite()) {
        // A tinted plain white picture (a panel, a band of earth, a shade) is just its
        // tint: a fill skips scaling a copy and the blitter's slow tinted path.
        FillRect({float(ix0), float(iy0), float(w), float(h)}, r, g, b, a);
        return;
      }
      SDL_Surface* own = tex->surface();
      const bool ours = own && own->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(own);
      if (whole && ours && w > 0 && h > 0 && (w != src.w || h != src.h || flip) && w <= kMaxScaledSide &&
          h <= kMaxScaledSide) {
        DrawScaled(tex, {int(ix0), int(iy0), w, h}, flip, r, g, b, a, direct);
        return;
      }
      if (whole && w == src.w && h == src.h) dst = {float(ix0), float(iy0), float(w), float(h)};
      if (direct) {
        // The rectangle is cut to whole pixels as SDL's own copy cuts it.
        Blit(own, nullptr, {src.x, src.y, src.w, src.h}, {int(dst.x), int(dst.y), int(dst.w), int(dst.h)}, r, g, b, a,
             tex->opaque(), true);
        return;
      }
      SDL_SetTextureBlendMode(t, tex->opaque() && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(t, r, g, b);
      SDL_SetTextureAlphaMod(t, a);
      SDL_RenderCopyF(sdl_, t, &src, &dst);
      return;
    }
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopyExF(sdl_, t, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    return;
  }
  SDL_Color col{Uint8(std::clamp(tint.r, 0.f, 1.f) * 255), Uint8(std::clamp(tint.g, 0.f, 1.f) * 255),
                Uint8(std::clamp(tint.b, 0.f, 1.f) * 255), Uint8(std::clamp(tint.a, 0.f, 1.f) * 255)};
  if (target_ && software_) {
    // Turned pictures (the vehicles' parts) straight into the frame: the software
    // renderer's own triangles cost many times more. What SDL still has queued goes first.
    SDL_RenderFlush(sdl_);
    const soft::Pixels dst{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4};
    Vec2 q[4];
    for (int i = 0; i < 4; ++i) q[i] = {p[i].x, float(h_) - p[i].y};
    const soft::Tint t{col.r, col.g, col.b, col.a};
    SDL_Surface* surf = tex ? tex->surface() : nullptr;
    if (surf && surf->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surf)) {
      const soft::ConstPixels src{static_cast<const std::uint32_t*>(surf->pixels), surf->w, surf->h, surf->pitch / 4};
      soft::DrawQuad(dst, &src, q, uv, t, tex->opaque());
      return;
    }
    if (!tex) {
      soft::DrawQuad(dst, nullptr, q, uv, t);
      return;
    }
  }
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {p[i].x, float(h_) - p[i].y};
    v[i].color = col;
    v[i].tex_coord = {uv[i].x, uv[i].y};
  }
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, Upload(tex), v, 4, idx, 6);
}

bool Renderer::BlendInFrame(const std::uint32_t* pic, int pitch, const std::vector<PixelRect>& rects) {
  if (!CanBlendInFrame()) return false;
  EnsureCleared();
  const soft::Pixels frame{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4};
  // A blend is quick per pixel: below a fifth of a 720p frame one thread does it sooner.
  std::size_t area = 0;
  for (const PixelRect& r : rects) area += std::size_t(std::max(r.w, 0)) * std::size_t(std::max(r.h, 0));
  constexpr std::size_t kSpreadFrom = 180'000;
  WorkerPool::Shared().ForEach(rects.size(), [&](std::size_t i) {
    const PixelRect& r = rects[i];
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, frame.w), y1 = std::min(r.y + r.h, frame.h);
    if (x1 <= x0 || y1 <= y0) return;
    const soft::ConstPixels part{pic + std::size_t(y0) * std::size_t(pitch) + std::size_t(x0), x1 - x0, y1 - y0, pitch};
    soft::BlendPicture(frame, part, x0, y0);
  }, area >= kSpreadFrom);
  return true;
}

void Renderer::DrawInFrame(const soft::ConstPixels& pic, int x, int y, soft::Tint tint) {
  const soft::Pixels frame{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4};
  const float x0 = float(x), y0 = float(y), x1 = float(x + pic.w), y1 = float(y + pic.h);
  const Vec2 q[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  soft::DrawQuad(frame, &pic, q, uv, tint);
}

void Renderer::DrawDisc(Vec2 c, float r, Color col, int segments) {
  EnsureCleared();
  if (segments < 3) segments = 3;
  std::vector<SDL_Vertex> v(std::size_t(segments) + 1);
  std::vector<int> idx;
  SDL_Color sc{Uint8(col.r * 255), Uint8(col.g * 255), Uint8(col.b * 255), Uint8(col.a * 255)};
  v[0].position = {c.x, float(h_) - c.y};
  v[0].color = sc;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    v[std::size_t(i) + 1].position = {c.x + r * std::cos(a), float(h_) - (c.y + r * std::sin(a))};
    v[std::size_t(i) + 1].color = sc;
    idx.insert(idx.end(), {0, i + 1, (i + 1) % segments + 1});
  }
  SDL_RenderGeometry(sdl_, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

int Renderer::DrawText(const std::string& s, Rect rect, int px, Color c, TextAlign align, bool bestFit, int minSize) {
  if (s.empty() || !fonts_ || c.a <= 0) return px;
  EnsureCleared();
  const int wrap = std::max(1, int(rect.w));
  if (bestFit) {
    while (px > minSize) {
      const FontCache::Size size = fonts_->Measure(s, px, wrap);
      if (size.h <= int(rect.h) + 1 && size.w <= wrap) break;
      px = std::max(minSize, px - std::max(1, px / 12));
    }
  }
  const int col = int(align) % 3, row = int(align) / 3;
  const FontCache::Entry* e = fonts_->Text(s, px, wrap, col);
  if (!e) return px;
  float x = rect.x + (col == 0 ? 0 : col == 1 ? (rect.w - e->w) * 0.5f : rect.w - e->w);
  float topY = rect.y + rect.h;  // y-up
  float y = row == 0 ? topY : row == 1 ? rect.y + (rect.h + e->h) * 0.5f : rect.y + e->h;
  const Uint8 r = Uint8(std::clamp(c.r, 0.f, 1.f) * 255), g = Uint8(std::clamp(c.g, 0.f, 1.f) * 255),
              b = Uint8(std::clamp(c.b, 0.f, 1.f) * 255), a = Uint8(std::clamp(c.a, 0.f, 1.f) * 255);
  if (tintedInFrame && target_ && software_) {
    // Straight into the frame as a tinted picture, at whole pixels as SDL places a copy:
    // SDL's colour- and alpha-modulated blit costs many times more per pixel.
    SDL_RenderFlush(sdl_);
    const soft::ConstPixels src{static_cast<const std::uint32_t*>(e->pixels->pixels), e->w, e->h, e->pixels->pitch / 4};
    DrawInFrame(src, int(std::floor(x)), int(std::floor(float(h_) - y)), soft::Tint{r, g, b, a});
    return px;
  }
  SDL_Texture* t = fonts_->Upload(*e);
  if (!t) return px;
  SDL_FRect dst{x, float(h_) - y, float(e->w), float(e->h)};
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_SetTextureAlphaMod(t, a);
  SDL_RenderCopyF(sdl_, t, nullptr, &dst);
  return px;
}

namespace {
// PNG into memory first: the file is then written with every error checked, so a full
// disk is a failed screenshot, not a silently empty file.
bool EncodePng(SDL_Surface* surface, std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return false;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t num) -> size_t {
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * num);
    return num;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  return IMG_SavePNG_RW(surface, rw, 1) == 0 && !out.empty();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
}  // namespace

bool Renderer::SaveScreenshot(const std::string& path) {
  EnsureCleared();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot) return false;
  bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  if (ok) {
    // Screenshots are opaque, as the screen is.
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    // The whole output, as it shows: the band, and its edge rows drawn on to the edges.
    SDL_Surface* whole = shot;
    if (outW_ != w_ || outH_ != h_) {
      whole = SDL_CreateRGBSurfaceWithFormat(0, outW_, outH_, 32, SDL_PIXELFORMAT_RGBA32);
      ok = whole != nullptr;
      if (ok) {
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        SDL_Rect band{band_.x, band_.y, band_.w, band_.h};
        SDL_Rect above{0, 0, outW_, band_.y}, below{0, band_.y + band_.h, outW_, outH_ - band_.y - band_.h};
        const SDL_Color sky = MostOfRow(px, w_), ground = MostOfRow(px + (h_ - 1) * shot->pitch, w_);
        ok = SDL_FillRect(whole, &above, SDL_MapRGBA(whole->format, sky.r, sky.g, sky.b, 255)) == 0 &&
             SDL_FillRect(whole, &below, SDL_MapRGBA(whole->format, ground.r, ground.g, ground.b, 255)) == 0 &&
             SDL_BlitSurface(shot, nullptr, whole, &band) == 0;
      }
    }
    std::string png;
    ok = ok && EncodePng(whole, png) && WriteWholeFile(path, png);
    if (whole && whole != shot) SDL_FreeSurface(whole);
  }
  SDL_FreeSurface(shot);
  if (!ok) Log::Error("Could not save screenshot " + path);
  return ok;
}

}  // namespace eng
