#pragma once
// Thumbnails come from outside the game: decoded through the engine's picture check
// (header first, a pixel budget, the decoder agreeing with the header) and kept at
// no more than the size they are shown at.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace kr {

constexpr int kMaxThumbnailSide = 2048;
// The list shows a thumbnail 104 units square; twice that covers the largest screens.
constexpr int kThumbnailShownPixels = 208;

// Null with `why` set when refused: not a whole PNG or JPEG, too large, or undecodable.
// Any thread.
std::shared_ptr<eng::Texture> DecodeThumbnail(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string* why);

}  // namespace kr
