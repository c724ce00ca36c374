/*
 * Checks and decodes PNG and JPEG bytes into RGBA32 textures. DecodePicture takes format and size
 * from ReadPictureHeader, applies the pixel and byte limits, and only then calls SDL_image; the
 * result is converted and, if asked, shrunk. IsWholePicture is a separate test of the file's
 * structure that decodes nothing, and DecodePicture does not call it.
 */
#include "engine/render/PictureDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/render/SoftScale.h"

namespace eng {

namespace {
std::uint32_t Be32(const std::uint8_t* p) {
  // Widened before shifting: a top byte of 0x80 or more would not fit a signed int after 24
  // places.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
int Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(const std::vector<std::uint8_t>& b) { return b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin()); }
}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 24 && IsPng(b)) {
    // IHDR has to be the first chunk, with its fixed 13 bytes of data; width and height are the
    // first eight of them, hence the 24 bytes asked for above.
    if (Be32(&b[8]) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    const std::uint32_t w = Be32(&b[16]), h = Be32(&b[20]);
    if (w == 0 || h == 0 || w > 1u << 20 || h > 1u << 20) return std::nullopt;
    return PictureHeader{PictureHeader::Format::Png, int(w), int(h)};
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
      // These markers stand alone with no length field, so only their two bytes are skipped.
      if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
        i += 2;
        continue;
      }
      const int len = Be16(&b[i + 2]);
      // The length counts its own two bytes but not the marker, so a segment ends at i + 2 + len.
      if (len < 2 || i + 2 + std::size_t(len) > b.size()) return std::nullopt;
      // C4, C8 and CC lie in the frame header range but are not frame headers.
      const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
      if (sof) {
        if (len < 7) return std::nullopt;
        // After marker, length and one precision byte, height comes before width. A len of 7
        // reaches to i + 8, the last byte read here.
        const int h = Be16(&b[i + 5]), w = Be16(&b[i + 7]);
        if (w == 0 || h == 0) return std::nullopt;
        return PictureHeader{PictureHeader::Format::Jpeg, w, h};
      }
      if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // no frame header before the data
      i += 2 + std::size_t(len);
    }
  }
  return std::nullopt;
}

bool IsWholePicture(const std::vector<std::uint8_t>& b) {
  if (IsPng(b)) {
    // Chunk after chunk (length, type, data, CRC) up to IEND, which ends the file.
    std::size_t i = 8;
    while (i + 12 <= b.size()) {
      const std::uint32_t len = Be32(&b[i]);
      // Subtracting cannot wrap, since the loop condition guarantees i + 12 fits; adding a huge
      // len to i could where size_t has 32 bits.
      if (len > b.size() - i - 12) return false;
      if (b[i + 4] == 'I' && b[i + 5] == 'E' && b[i + 6] == 'N' && b[i + 7] == 'D') return i + 12 + len == b.size();
      i += 12 + std::size_t(len);
    }
    return false;
  }
  // For a JPEG only the two ends are compared, so even one byte after the end marker makes this
  // false.
  return b.size() >= 4 && b[0] == 0xff && b[1] == 0xd8 && b[b.size() - 2] == 0xff && b[b.size() - 1] == 0xd9;
}

std::shared_ptr<Texture> DecodePicture(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                       const DecodeOptions& options, std::string* why) {
  auto fail = [why](const char* w) -> std::shared_ptr<Texture> {
    if (why) *why = w;
    return nullptr;
  };
  const auto header = ReadPictureHeader(bytes);
  if (!header) return fail("is not a PNG or JPEG image");
  if (std::int64_t(header->width) * header->height > options.maxPixels) return fail("is too large an image");
  if (bytes.size() > std::size_t(INT_MAX)) return fail("is too large a file");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return fail("cannot be read");
  // The 1 makes SDL_image close rw, on failure too, so it is not freed here.
  SDL_Surface* raw = IMG_LoadTyped_RW(rw, 1, header->format == PictureHeader::Format::Png ? "PNG" : "JPG");
  if (!raw) return fail("cannot be decoded");
  if (raw->w != header->width || raw->h != header->height) {
    SDL_FreeSurface(raw);
    return fail("does not match its header");
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return fail("cannot be converted");
  if (options.fitWidth > 0 && options.fitHeight > 0 && (rgba->w > options.fitWidth || rgba->h > options.fitHeight)) {
    // The tighter side sets the scale: 2048 x 1024 into 512 x 512 gives k = 0.25 and 512 x 256. A
    // very thin picture could round to 0, so each side stays at least 1.
    const double k = std::min(double(options.fitWidth) / rgba->w, double(options.fitHeight) / rgba->h);
    const int w = std::max(1, int(std::lround(rgba->w * k))), h = std::max(1, int(std::lround(rgba->h * k)));
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!small) {
      SDL_FreeSurface(rgba);
      return fail("cannot be scaled");
    }
    // Pitch is in bytes in SDL and in four-byte pixels here.
    soft::Scale({static_cast<const std::uint32_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch / 4},
                {static_cast<std::uint32_t*>(small->pixels), w, h, small->pitch / 4}, 1);
    SDL_FreeSurface(rgba);
    rgba = small;
  }
  return std::make_shared<Texture>(rgba, name);
}

}  // namespace eng
