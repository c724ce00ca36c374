/*
 * Reads and writes the engine's own uncompressed picture format. Writing converts a surface to
 * RGBA32, works out its coverage flags and stores header and rows without padding. Reading checks
 * the header and the exact file length before mapping the file, then wraps an SDL surface round
 * the mapped pixels without copying them. Both sides share the header offsets and byte order, so a
 * change to one needs the same change in the other and a new version number.
 */
#include "engine/render/TextureFile.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::texture_file {
namespace {

constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kOpaque = 1, kPlainWhite = 2;
constexpr std::size_t kHeader = 16;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
// Each byte is widened before shifting, so a top byte of 128 or more does not overflow a signed
// int.
std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void PutLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Starts with both flags set and clears them as pixels disprove them. A pixel of alpha below 255
// clears both, since plain white also requires opacity; an opaque red one leaves only kOpaque.
// Once nothing is left, no further rows are read.
std::uint32_t Coverage(const SDL_Surface* s) {
  std::uint32_t flags = kOpaque | kPlainWhite;
  for (int y = 0; y < s->h && flags; ++y) {
    const auto* p = static_cast<const unsigned char*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (p[4 * x + 3] != 255) flags = 0;
      if (p[4 * x] != 255 || p[4 * x + 1] != 255 || p[4 * x + 2] != 255) flags &= ~kPlainWhite;
    }
  }
  return flags;
}

}  // namespace

Mapped Read(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open";
    return {};
  }
  struct stat st {};
  unsigned char h[kHeader];
  // A file shorter than the header gives a short read and is refused here, before any field of h
  // is used.
  const bool headerRead = fstat(fd, &st) == 0 && pread(fd, h, kHeader, 0) == ssize_t(kHeader);
  // Only for failures while fd is still open; those after the mapping return directly, as fd is
  // closed by then.
  auto fail = [&](std::string why) {
    close(fd);
    error = std::move(why);
    return Mapped{};
  };
  if (!headerRead || std::memcmp(h, "KRTX", 4) != 0) return fail("not a pixel file");
  if (Le16(h + 4) != kVersion) return fail("pixel file version " + std::to_string(Le16(h + 4)));
  const std::uint32_t flags = Le16(h + 6);
  const std::uint32_t w = Le32(h + 8), hgt = Le32(h + 12);
  if (w == 0 || hgt == 0 || w > kMaxSide || hgt > kMaxSide)
    return fail("bad size " + std::to_string(w) + "x" + std::to_string(hgt));
  // A 2x3 picture needs 16 + 2 * 3 * 4 = 40 bytes. The side limit checked above keeps the largest
  // pixel block to 1 GiB.
  const std::size_t bytes = kHeader + std::size_t(w) * hgt * 4;
  // Must come before the mapping is used: touching mapped pages past the end of a file raises a
  // fault instead of returning an error.
  if (std::size_t(st.st_size) != bytes) return fail("wrong length for " + std::to_string(w) + "x" + std::to_string(hgt));
  // A private mapping may be writable although the file was opened read-only, because changes
  // never reach the file.
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  close(fd);  // the mapping keeps the file
  if (base == MAP_FAILED) {
    error = "cannot map";
    return {};
  }
  Mapped m;
  m.opaque = flags & kOpaque;
  m.plainWhite = flags & kPlainWhite;
  // Owned from here on, so the failure return below unmaps the file by dropping m. The deleter
  // keeps the length that munmap needs.
  m.mapping = std::shared_ptr<void>(base, [bytes](void* p) { munmap(p, bytes); });
  m.surface = SDL_CreateRGBSurfaceWithFormatFrom(static_cast<unsigned char*>(base) + kHeader, int(w), int(hgt), 32,
                                                 int(w) * 4, SDL_PIXELFORMAT_RGBA32);
  if (!m.surface) {
    error = SDL_GetError();
    return {};
  }
  return m;
}

bool Write(const std::string& path, SDL_Surface* surface) {
  if (!surface) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  unsigned char h[kHeader];
  std::memcpy(h, "KRTX", 4);
  PutLe(h + 4, kVersion, 2);
  PutLe(h + 6, Coverage(rgba), 2);
  PutLe(h + 8, std::uint32_t(rgba->w), 4);
  PutLe(h + 12, std::uint32_t(rgba->h), 4);
  bool ok = false;
  if (File f{std::fopen(path.c_str(), "wb")}) {
    ok = std::fwrite(h, 1, kHeader, f.get()) == kHeader;
    // Written row by row because the surface's pitch may be wider than its pixels, while the file
    // has no gaps.
    for (int y = 0; ok && y < rgba->h; ++y)
      ok = std::fwrite(static_cast<const unsigned char*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch), 1,
                       std::size_t(rgba->w) * 4, f.get()) == std::size_t(rgba->w) * 4;
    // Buffered data may fail to reach the file only now, and FileCloser ignores the result of
    // fclose, so the flush is what reports it. An earlier failure stays a failure.
    ok = std::fflush(f.get()) == 0 && ok;
  }
  SDL_FreeSurface(rgba);
  return ok;
}

}  // namespace eng::texture_file
