#pragma once
// The SDL2 renderer: a window with the accelerated renderer where present, or an
// offscreen software renderer for headless runs. Draws textured quads, solid quads
// and text; saves PNG screenshots.
//
// The game is landscape. An output taller than wide (a window, or a headless frame,
// held upright) shows the game's screen whole as a 16:9 band across its middle: every
// drawing call sees only that band (width() and height() are its size), and above
// and below it the output is filled with the colour most of the band's top row has
// (the sky) and most of its bottom row has (the ground), so they reach the edges. On a device the
// window asks for the two landscape orientations.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_FRect;

namespace eng {

namespace soft {
struct ConstPixels;
struct Tint;
}  // namespace soft
class Texture;
class FontCache;

// One quad of a batch: corners and texture coordinates as DrawQuad takes them.
struct BatchQuad {
  Vec2 p[4];
  Vec2 uv[4];
  Color tint;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Renderer {
 public:
  Renderer();
  ~Renderer();
  bool Init(bool headless, int width, int height, const std::string& title);
  bool headless() const { return headless_; }
  // The game's screen, in pixels.
  int width() const { return w_; }
  int height() const { return h_; }
  // The whole output (the window's pixels, or the headless frame's size).
  int outputWidth() const { return outW_; }
  int outputHeight() const { return outH_; }
  // Where the game's screen lies in the output: its top-left corner, in pixels from
  // the output's top-left.
  Vec2 screenOrigin() const { return {float(band_.x), float(band_.y)}; }
  void OnWindowResized();
  SDL_Window* window() const { return window_; }

  void BeginFrame(Color clear);
  void EndFrame();

  // Corners in screen pixels (y-up), counter-clockwise from the lower-left:
  // p0 lower-left, p1 lower-right, p2 upper-right, p3 upper-left. uv in 0..1 of the
  // texture (v = 0 at the top row). A null texture draws a solid quad.
  void DrawQuad(Texture* tex, const Vec2 p[4], const Vec2 uv[4], Color tint);
  // Many quads of one picture (or solid, with none) in one go, for particles: a
  // single geometry call in a window, the CPU rasteriser straight into an offscreen frame.
  void DrawQuadBatch(Texture* tex, const BatchQuad* quads, std::size_t count);
  // A filled circle-ish polygon, for blobs and debug.
  void DrawDisc(Vec2 centre, float radius, Color c, int segments = 16);
  // Text laid out in a screen rectangle (y-up), wrapped to its width. Returns the
  // pixel size the font ended with (best fit shrinks it to fit the height).
  int DrawText(const std::string& utf8, Rect rect, int pixelSize, Color c, TextAlign align, bool bestFit, int minSize);

  // Offscreen software frames draw text and tinted or faded pictures straight into
  // the frame, the way turned pictures are drawn; off, they go through SDL's own
  // colour- and alpha-modulated copy.
  bool tintedInFrame = true;

  // Pixel rectangles (y down, x and y at the top-left).
  struct PixelRect {
    int x, y, w, h;
  };
  // The part of an output of this size that shows the game's screen: all of it, or
  // for an output taller than wide a 16:9 band across its middle.
  static PixelRect ScreenBand(int outputW, int outputH);
  // Blends a screen-sized picture (RGBA32, rows top to bottom, `pitch` pixels apart)
  // onto the offscreen software frame, inside the given rectangles only, unscaled;
  // the rectangles must not overlap and are shared out over the drawing threads.
  // False, drawing nothing, in a window (the caller goes through SDL).
  bool BlendInFrame(const std::uint32_t* pic, int pitch, const std::vector<PixelRect>& rects);
  bool CanBlendInFrame() const { return target_ && software_ && tintedInFrame; }

  bool SaveScreenshot(const std::string& pngPath);
  // For drawing straight through SDL: the frame's clear is done first.
  SDL_Renderer* sdl() {
    EnsureCleared();
    return sdl_;
  }

  // Offscreen software frames can keep the world's unmoving scenery as a backdrop:
  // a copy of the frame taken once the scenery is drawn, put back in later frames
  // instead of the clear and the scenery. Off in a window (the GPU draws it fast).
  bool allowBackdrop = true;
  bool CanKeepBackdrop() const { return allowBackdrop && target_ && software_; }
  Color clearColor() const { return clear_; }
  void SaveBackdrop();
  // False when there is no backdrop of this frame's size to put back (then the
  // frame is only cleared).
  bool RestoreBackdrop();

 private:
  void EnsureCleared();
  // Sets the band for an output of this size, and in a window the texture drawn into.
  void SetOutputSize(int outputW, int outputH);
  // A window's frame: the band, with its sky and ground colours above and below it.
  void PresentBand();
  // A picture unscaled at (x, y) of the offscreen frame (y down), tinted.
  void DrawInFrame(const soft::ConstPixels& pic, int x, int y, soft::Tint tint);
  SDL_Texture* Upload(Texture* t);
  void FillRect(const SDL_FRect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  // Pictures drawn at another size (or mirrored) in a software frame. A size drawn
  // again soon after is kept, scaled in tiles, only those that came on screen, in a
  // cache bounded in bytes that lets go of what is not drawn for a while and of copies
  // of pictures that are gone or changed. A size drawn for the first time (and every
  // size of a picture whose size animates) is scaled for that draw alone, only the
  // part on screen, a tile at a time into one scratch tile.
  void DrawScaled(Texture* tex, PixelRect to, int flip, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a, bool direct);
  // One picture (or the part `src` of it) laid at `to` in the frame, as DrawQuad lays an
  // unscaled one: through `pixels` straight into an offscreen frame, else through `gpu`.
  // `opaque`: the picture has no see-through pixel.
  void Blit(SDL_Surface* pixels, SDL_Texture* gpu, PixelRect src, PixelRect to, std::uint8_t r, std::uint8_t g,
            std::uint8_t b, std::uint8_t a, bool opaque, bool direct);
  // Whether the picture's copies at this size are kept (the size was drawn in one of the last few frames).
  bool KeepSize(const Texture* tex, int w, int h, int flip);
  void SweepScaled();
  struct SizeKey {
    std::uint64_t serial;
    int w, h, flip;
    bool operator==(const SizeKey&) const = default;
  };
  struct TileKey {
    SizeKey size;
    int tx, ty;
    bool operator==(const TileKey&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const SizeKey& k) const;
    std::size_t operator()(const TileKey& k) const;
  };
  struct ScaledTile {
    TileKey key;
    SDL_Surface* pixels = nullptr;  // offscreen frames copy from these
    SDL_Texture* gpu = nullptr;     // the others from this upload
    std::weak_ptr<Texture> owner;
    unsigned version = 0;
    std::uint64_t usedFrame = 0;
    std::size_t bytes = 0;
    void Free();
  };
  struct SeenSize {
    std::uint64_t frame;
    bool keep;
  };
  std::list<ScaledTile> tiles_;  // most recently drawn first
  std::unordered_map<TileKey, std::list<ScaledTile>::iterator, KeyHash> tileIndex_;
  std::unordered_map<SizeKey, SeenSize, KeyHash> sizesSeen_;
  std::size_t tileBytes_ = 0;
  SDL_Surface* scratch_ = nullptr;  // a tile of a size not kept
  std::uint64_t scratchUsed_ = 0;
  std::uint64_t frame_ = 0;

 public:
  // The scaled copies kept: at most this many bytes.
  static constexpr std::size_t kScaledCacheBytes = std::size_t(12) << 20;
  // Side of the square tiles a kept copy is scaled in, pixels.
  static constexpr int kScaledTile = 256;
  // A size is kept once drawn again within this many frames of the last time; a kept
  // tile not drawn for kKeepFrames frames goes.
  static constexpr std::uint64_t kSeenFrames = 8, kKeepFrames = 120;
  // Larger pictures are drawn by SDL's own scaling.
  static constexpr int kMaxScaledSide = 16384;
  std::size_t scaledCacheBytes() const { return tileBytes_; }
  std::size_t scaledCacheTiles() const { return tiles_.size(); }

 private:
  bool software_ = false;
  bool headless_ = true;
  int w_ = 0, h_ = 0;
  int outW_ = 0, outH_ = 0;
  PixelRect band_{0, 0, 0, 0};
  SDL_Texture* bandTarget_ = nullptr;  // a window's frame while it shows a band
  std::uint8_t sky_[3] = {0, 0, 0}, ground_[3] = {0, 0, 0};  // filled above and below the band
  bool edgesRead_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Surface* target_ = nullptr;  // headless frame buffer
  std::unique_ptr<FontCache> fonts_;
  Color clear_{0, 0, 0, 1};
  bool clearPending_ = false;
  std::vector<std::uint32_t> backdrop_;
};

// The Hangul-capable font found at run time (KELVORIGS_FONT overrides).
std::string FindFontFile();

}  // namespace eng
