#pragma once
// Textured, tinted, alpha-blended triangles and quads drawn straight into a 32-bit
// pixel buffer on the CPU. The headless frames use this for rotated pictures, where
// the software renderer's own geometry path is far too slow; the results match its
// blend-mode arithmetic closely enough that the pictures look the same.
//
// Pixels are RGBA32: R in the low byte of each uint32, A in the high byte.
#include <cstdint>

#include "engine/core/Math.h"

namespace eng::soft {

// A writable frame; pitch counts uint32 pixels from one row to the next, rows top to bottom.
struct Pixels {
  std::uint32_t* px = nullptr;
  int w = 0, h = 0;
  int pitch = 0;
};

// A picture to sample from, laid out like Pixels.
struct ConstPixels {
  const std::uint32_t* px = nullptr;
  int w = 0, h = 0;
  int pitch = 0;
};

// Colour and alpha modulation of the picture (255 leaves a channel alone).
struct Tint {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Drawing is kept to [x0, x1) x [y0, y1), further cut to the frame.
struct ClipRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One triangle. Positions are frame pixels with y down; pixel (x, y) is covered when
// its centre (x + 0.5, y + 0.5) lies inside (top-left rule on the edges, so triangles
// sharing an edge neither overlap nor leave a gap). uv runs 0..1 over the picture
// (v = 0 on its top row), interpolated affinely and sampled nearest, clamped to the
// picture. With no picture (null or empty) the triangle is solid in the tint colour,
// and uv may be null. srcOpaque promises every texel has alpha 255: with a white opaque
// tint the texels are then copied as they are. Non-finite or degenerate input draws
// nothing; so does a bad frame, or a picture whose pitch is shorter than its width.
void DrawTriangle(Pixels dst, const ConstPixels* src, const Vec2 p[3], const Vec2 uv[3], Tint tint,
                  bool srcOpaque = false, const ClipRect* clip = nullptr);

// A quad as the triangles (0, 1, 2) and (0, 2, 3); the diagonal is drawn exactly once.
void DrawQuad(Pixels dst, const ConstPixels* src, const Vec2 p[4], const Vec2 uv[4], Tint tint, bool srcOpaque = false,
              const ClipRect* clip = nullptr);

// The picture laid over the frame pixel for pixel with its top-left corner at (x, y),
// cut to the frame: the same pixels as DrawQuad of the picture over that rectangle,
// without the sampling.
void BlendPicture(Pixels dst, const ConstPixels& src, int x, int y);

// Which vector instructions the inner loops may use (Best: whatever this CPU has). All
// choices draw the same pixels; tests pin each in turn to prove it.
enum class Kernels { Best, Sse2, Plain };
void UseKernels(Kernels k);

}  // namespace eng::soft
