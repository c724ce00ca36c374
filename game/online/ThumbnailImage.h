#pragma once
// Thumbnails come from outside the game: their header is read first and only a PNG or
// JPEG of a sensible size is handed to the decoder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace kr {

struct ImageHeader {
  enum class Format { Png, Jpeg } format;
  int width = 0, height = 0;
};

constexpr int kMaxThumbnailSide = 2048;

// The format and size from the header bytes; none for anything else or a broken header.
std::optional<ImageHeader> ReadImageHeader(const std::vector<std::uint8_t>& bytes);
// Decodes after the header check (and a check that the decoder agrees on the size);
// null with `why` set when refused.
std::shared_ptr<eng::Texture> DecodeThumbnail(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string* why);

}  // namespace kr
