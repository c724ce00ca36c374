/*
 * Turns picture bytes into a texture, with the cheap checks placed ahead of the full decode.
 */
#include "game/online/ThumbnailImage.h"

#include "engine/render/PictureDecode.h"

namespace kr {

std::shared_ptr<eng::Texture> DecodeThumbnail(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string* why) {
  const auto header = eng::ReadPictureHeader(bytes);
  // A side of exactly 2048 passes. Bytes without a readable header skip both checks and are left
  // to DecodePicture.
  if (header && (header->width > kMaxThumbnailSide || header->height > kMaxThumbnailSide)) {
    if (why) *why = "is too large an image";
    return nullptr;
  }
  if (header && !eng::IsWholePicture(bytes)) {
    if (why) *why = "is cut short";
    return nullptr;
  }
  return eng::DecodePicture(bytes, name, {eng::kMaxPicturePixels, kThumbnailShownPixels, kThumbnailShownPixels}, why);
}

}  // namespace kr
