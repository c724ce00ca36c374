#pragma once
// Pictures: a texture keeps its decoded pixels (rows readable by code) and uploads
// itself to the renderer on first draw. A sprite is a rectangle of a texture with a
// pivot and a pixels-per-unit scale.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  // Takes ownership of an RGBA32 surface; `pixelMemory`, when given, holds the memory
  // its pixels live in and is let go after the surface.
  Texture(SDL_Surface* rgba, std::string name, std::shared_ptr<void> pixelMemory = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A pixel file of the content build (.tex) or any picture SDL_image reads.
  static std::shared_ptr<Texture> FromFile(const std::string& file, const std::string& name);
  static std::shared_ptr<Texture> Solid(int w, int h, std::uint32_t rgba, const std::string& name);

  int width() const { return w_; }
  int height() const { return h_; }
  const std::string& name() const { return name_; }
  // Alpha of pixel (x, y), y counted from the bottom row; 0 outside.
  std::uint8_t AlphaAt(int x, int yFromBottom) const;
  // Counts pixels with alpha > 0 in one row (counted from the bottom).
  int CountOpaqueInRow(int yFromBottom) const;
  SDL_Surface* surface() const { return surface_; }
  // The uploaded copy belongs to one renderer; a newer renderer uploads again.
  SDL_Texture* gpu() const { return gpuGen_ == CurrentRendererGeneration() ? gpu_ : nullptr; }
  void setGpu(SDL_Texture* t) {
    gpu_ = t;
    gpuGen_ = CurrentRendererGeneration();
  }
  static int& CurrentRendererGeneration();
  // The pixels were edited: drop the uploaded copy so the next draw uploads them again.
  void MarkDirty();
  // Every pixel fully opaque (worked out once, again after MarkDirty).
  bool opaque() const;
  // Every pixel opaque white, so that a tinted draw of it is a plain fill (worked
  // out once, again after MarkDirty).
  bool plainWhite() const;
  // Bumped by MarkDirty, so copies made from the pixels know they are stale.
  unsigned version() const { return version_; }
  // Never the same for two textures of one run, unlike their addresses.
  std::uint64_t serial() const { return serial_; }
  std::weak_ptr<Texture> weakSelf() { return weak_from_this(); }

 private:
  SDL_Surface* surface_;
  std::shared_ptr<void> pixelMemory_;
  SDL_Texture* gpu_ = nullptr;
  int gpuGen_ = -1;
  unsigned version_ = 0;
  std::uint64_t serial_;
  mutable int opaque_ = -1;  // unknown
  mutable int white_ = -1;   // unknown
  int w_, h_;
  std::string name_;
};

struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;                 // pixels within the texture (y-up from the bottom-left)
  Vec2 pivot{0.5f, 0.5f};    // normalised within rect
  float pixelsPerUnit = 100;
  std::string name;
  // Half the size in world units, as the engine's sprite bounds report it.
  Vec2 extents() const { return {rect.w / pixelsPerUnit * 0.5f, rect.h / pixelsPerUnit * 0.5f}; }
  Vec2 size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};
using SpritePtr = std::shared_ptr<Sprite>;

SpritePtr MakeSprite(std::shared_ptr<Texture> tex, Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);

}  // namespace eng
