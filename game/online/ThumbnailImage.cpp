/*
 * Turns image bytes held in memory into a texture, refusing anything but a PNG or JPEG of limited
 * size. DecodeThumbnail first has ReadImageHeader find the format and size without decoding. Only
 * bytes that pass go to SDL_image, and the decoded surface must match the header before it is
 * converted. No state is kept between calls.
 */
#include "game/online/ThumbnailImage.h"

#include <SDL.h>
#include <SDL_image.h>

namespace kr {

namespace {
std::uint32_t Be32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
int Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
}  // namespace

std::optional<ImageHeader> ReadImageHeader(const std::vector<std::uint8_t>& b) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes cover the signature (0-7), the IHDR length and type (8-15), the width (16-19) and the
  // height (20-23), so the reads below stay inside the buffer.
  if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin())) {
    if (Be32(&b[8]) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    const std::uint32_t w = Be32(&b[16]), h = Be32(&b[20]);
    if (w == 0 || h == 0 || w > 1u << 20 || h > 1u << 20) return std::nullopt;
    return ImageHeader{ImageHeader::Format::Png, int(w), int(h)};
  }
  if (b.size() >= 4 && b[0] == 0xff && b[1] == 0xd8) {
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
      if (b[i] != 0xff) return std::nullopt;
      const std::uint8_t marker = b[i + 1];
      if (marker == 0xff) {  // fill byte
        ++i;
        continue;
      }
      if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
        i += 2;
        continue;
      }
      const int len = Be16(&b[i + 2]);
      if (len < 2 || i + 2 + std::size_t(len) > b.size()) return std::nullopt;
      const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
      if (sof) {
        // The length counts its own two bytes, so 7 reaches just past the width's last byte at i +
        // 8.
        if (len < 7) return std::nullopt;
        const int h = Be16(&b[i + 5]), w = Be16(&b[i + 7]);
        if (w == 0 || h == 0) return std::nullopt;
        return ImageHeader{ImageHeader::Format::Jpeg, w, h};
      }
      if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // no frame header before the data
      // The length leaves out the two marker bytes: a segment of length 16 at i = 2 leads to i =
      // 20.
      i += 2 + std::size_t(len);
    }
  }
  return std::nullopt;
}

std::shared_ptr<eng::Texture> DecodeThumbnail(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string* why) {
  auto fail = [why](const char* w) -> std::shared_ptr<eng::Texture> {
    if (why) *why = w;
    return nullptr;
  };
  auto header = ReadImageHeader(bytes);
  if (!header) return fail("is not a PNG or JPEG image");
  if (header->width > kMaxThumbnailSide || header->height > kMaxThumbnailSide) return fail("is too large an image");
  // The stream reads straight from bytes without a copy, so the buffer must stay alive until
  // decoding is done, which happens within this call.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return fail("cannot be read");
  // The 1 makes SDL_image close rw, on failure too, so no path below frees it.
  SDL_Surface* raw = IMG_LoadTyped_RW(rw, 1, header->format == ImageHeader::Format::Png ? "PNG" : "JPG");
  if (!raw) return fail("cannot be decoded");
  if (raw->w != header->width || raw->h != header->height) {
    SDL_FreeSurface(raw);
    return fail("does not match its header");
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return fail("cannot be converted");
  return std::make_shared<eng::Texture>(rgba, name);
}

}  // namespace kr
