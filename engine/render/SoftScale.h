#pragma once
// Pictures scaled on the CPU with bilinear filtering, for the offscreen frames' copies
// of pictures drawn at another size. Large pictures are split into bands of rows that the
// engine's pool fills at once; every output pixel depends only on the picture and its
// own position, so the result is the same whatever the number of bands or their timing.
#include "engine/render/SoftRaster.h"

namespace eng::soft {

// Fills the whole of `dst` with `src` scaled to its size. Sample points sit at pixel
// centres; the picture's edge pixels are repeated beyond it. Both are RGBA32 (any
// channel order: the channels are filtered alike and independently). `threads` is the
// number of bands (0 picks it by size; 1 does it all on the calling thread); the
// pool shares them out over as many helpers as it has.
void Scale(ConstPixels src, Pixels dst, int threads = 0);
// Fills `dst` with the part of `src` scaled to fullW x fullH whose top-left pixel is
// (x0, y0): the same pixels as that part of a whole Scale, without scaling the rest.
// Nothing when the part does not lie inside fullW x fullH.
void ScaleRegion(ConstPixels src, int fullW, int fullH, int x0, int y0, Pixels dst, int threads = 0);

}  // namespace eng::soft
