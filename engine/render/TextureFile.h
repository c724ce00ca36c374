#pragma once
// The pixel file the content build makes of every picture, so that loading one is a
// read and not a decode. A 16-byte header, numbers little-endian:
//   "KRTX", format version (16 bits), coverage flags (16 bits), width, height (32 bits)
// then the rows top to bottom as RGBA32 (bytes R, G, B, A), nothing between them. The
// flags say what a draw would otherwise find out by reading every pixel: 1, every
// pixel opaque; 2, every pixel opaque white.
#include <memory>
#include <string>

struct SDL_Surface;

namespace eng::texture_file {

constexpr const char* kExtension = ".tex";
constexpr int kMaxSide = 16384;

// A picture read from a pixel file. The surface's pixels are the file itself, mapped
// copy-on-write: nothing is copied until it is read, and edits stay in memory. The
// surface (the caller frees it) must go before the mapping. Writers replace a file
// (Write's callers rename a finished one over it), never cut one short in place, which
// would fault a picture still mapped.
struct Mapped {
  SDL_Surface* surface = nullptr;
  std::shared_ptr<void> mapping;
  bool opaque = false, plainWhite = false;
};

// Null surface (with the reason in `error`) when the file is missing, not of this
// format, of another version or of the wrong length.
Mapped Read(const std::string& path, std::string& error);
// Writes any surface, converted to RGBA32, with its coverage flags; false when it cannot.
bool Write(const std::string& path, SDL_Surface* surface);

}  // namespace eng::texture_file
