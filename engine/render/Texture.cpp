/*
 * Keeps a picture's pixels in memory for code to read and tracks the copy uploaded to a renderer.
 * FromFile and Solid build an RGBA32 surface and hand it to the constructor, which stamps a serial
 * number. The pixel readers then address that surface by row pitch and byte offset. Code that
 * edits the pixels must call MarkDirty afterwards, since the coverage answers and the uploaded
 * copy are otherwise kept as they were. MakeSprite wraps a whole texture as one sprite.
 */
#include "engine/render/Texture.h"

#include <atomic>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/TextureFile.h"

namespace eng {

namespace {
// Atomic because textures are also built on pool threads during a preload. The first serial is 1,
// which leaves 0 to mean no texture.
std::atomic<std::uint64_t> g_textureSerial{0};
}

Texture::Texture(SDL_Surface* rgba, std::string name, std::shared_ptr<void> pixelMemory)
    : surface_(rgba), pixelMemory_(std::move(pixelMemory)), serial_(++g_textureSerial), w_(rgba ? rgba->w : 0),
      h_(rgba ? rgba->h : 0), name_(std::move(name)) {}

// Returned by reference so that it can be advanced from outside; uploads stamped with another
// generation then stop counting as current.
int& Texture::CurrentRendererGeneration() {
  static int gen = 0;
  return gen;
}

Texture::~Texture() {
  // A texture of a renderer that is gone was freed with it.
  if (gpu_ && gpuGen_ == CurrentRendererGeneration()) SDL_DestroyTexture(gpu_);
  // The members are destroyed after this body, so pixelMemory_ still holds the pixels while the
  // surface is freed.
  if (surface_) SDL_FreeSurface(surface_);
}

void Texture::MarkDirty() {
  ++version_;
  opaque_ = -1;
  white_ = -1;
  if (gpu_ && gpuGen_ == CurrentRendererGeneration()) SDL_DestroyTexture(gpu_);
  gpu_ = nullptr;
  gpuGen_ = -1;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& file, const std::string& name) {
  const std::string ext = texture_file::kExtension;
  // The comparison is case-sensitive, and a file named just ".tex" goes to SDL_image.
  if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0) {
    std::string why;
    texture_file::Mapped px = texture_file::Read(file, why);
    if (!px.surface) {
      Log::Error("Could not read picture " + file + ": " + why);
      return nullptr;
    }
    auto t = std::make_shared<Texture>(px.surface, name, std::move(px.mapping));
    // The file's flags fill the caches, so opaque and plainWhite need no scan until MarkDirty
    // resets them.
    t->opaque_ = px.opaque;
    t->white_ = px.plainWhite;
    return t;
  }
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) {
    Log::Error("Could not convert image " + file);
    return nullptr;
  }
  return std::make_shared<Texture>(rgba, name);
}

std::shared_ptr<Texture> Texture::Solid(int w, int h, std::uint32_t rgba, const std::string& name) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  // The colour is packed with red in the top byte: 0xFF800040 gives red 255, green 128, blue 0,
  // alpha 64.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff));
  return std::make_shared<Texture>(s, name);
}

bool Texture::plainWhite() const {
  if (white_ < 0) {
    if (!surface_) return false;
    white_ = 1;
    for (int y = 0; y < h_ && white_; ++y) {
      // Rows are stepped by pitch, which may be larger than w_ * 4.
      const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + std::size_t(y) * std::size_t(surface_->pitch);
      for (int x = 0; x < w_ * 4; ++x)
        if (p[x] != 255) {
          white_ = 0;
          break;
        }
    }
  }
  return white_ == 1;
}

bool Texture::opaque() const {
  if (opaque_ < 0) {
    opaque_ = 1;
    if (!surface_) return false;
    for (int y = 0; y < h_ && opaque_; ++y) {
      const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + std::size_t(y) * std::size_t(surface_->pitch);
      for (int x = 0; x < w_; ++x)
        if (p[x * 4 + 3] != 255) {
          opaque_ = 0;
          break;
        }
    }
  }
  return opaque_ == 1;
}

std::uint8_t Texture::AlphaAt(int x, int yFromBottom) const {
  if (!surface_ || x < 0 || x >= w_ || yFromBottom < 0 || yFromBottom >= h_) return 0;
  // Surface rows run from the top: with a height of 10, yFromBottom 0 is row 9.
  const int row = h_ - 1 - yFromBottom;
  const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + std::size_t(row) * std::size_t(surface_->pitch) + std::size_t(x) * 4;
  return p[3];  // RGBA32 is byte order R, G, B, A
}

int Texture::CountOpaqueInRow(int yFromBottom) const {
  if (!surface_ || yFromBottom < 0 || yFromBottom >= h_) return 0;
  const int row = h_ - 1 - yFromBottom;
  const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + std::size_t(row) * std::size_t(surface_->pitch);
  int n = 0;
  for (int x = 0; x < w_; ++x) n += p[x * 4 + 3] > 0;
  return n;
}

SpritePtr MakeSprite(std::shared_ptr<Texture> tex, Vec2 pivot, float ppu) {
  if (!tex) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->rect = {0, 0, float(tex->width()), float(tex->height())};
  s->pivot = pivot;
  s->pixelsPerUnit = ppu;
  s->name = tex->name();
  // Moved last, because the size and name above are read through tex.
  s->texture = std::move(tex);
  return s;
}

}  // namespace eng
