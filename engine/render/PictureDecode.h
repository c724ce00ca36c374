#pragma once
// Decoding pictures that come from outside the game (keepsakes on disk, thumbnails
// from the network). The header is read first; only a PNG or JPEG whose width times
// height keeps within a pixel budget reaches the decoder, and the decoder must agree
// with the header, so a small file that claims a huge picture allocates nothing.
// Any thread: nothing here touches the renderer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

struct PictureHeader {
  enum class Format { Png, Jpeg } format;
  int width = 0, height = 0;
};

// Four million pixels (16 MB decoded): a 2048 x 2048 picture, twice a keepsake's width.
constexpr std::int64_t kMaxPicturePixels = std::int64_t(2048) * 2048;

// The format and size from the header bytes; none for anything else or a broken header.
std::optional<PictureHeader> ReadPictureHeader(const std::vector<std::uint8_t>& bytes);

// Whether the bytes are a whole picture: a PNG up to its end chunk, a JPEG up to its
// end marker (a body cut short, or a page of HTML, is not).
bool IsWholePicture(const std::vector<std::uint8_t>& bytes);

// Decodes after the header check. With `fit` the result is scaled down (never up),
// keeping its shape, to lie within fit.x by fit.y pixels, so a picture shown small
// keeps only the pixels it is shown with. Null with `why` set when refused.
struct DecodeOptions {
  std::int64_t maxPixels = kMaxPicturePixels;
  int fitWidth = 0, fitHeight = 0;  // 0: the picture's own size
};
std::shared_ptr<Texture> DecodePicture(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                       const DecodeOptions& options, std::string* why);

}  // namespace eng
