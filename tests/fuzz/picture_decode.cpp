// Pictures from outside (keepsakes, thumbnails) and the content build's pixel files:
// any bytes are decoded or refused with a reason, never past the pixel budget, the
// result the size its header says (or the size it was fitted to); a pixel file is read
// or refused, never read past its end.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/PictureDecode.h"
#include "engine/render/TextureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int decoders = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);  // once, not per picture
  (void)decoders;
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto header = eng::ReadPictureHeader(bytes);
  for (const eng::DecodeOptions& o : {eng::DecodeOptions{}, eng::DecodeOptions{1 << 16, 0, 0},
                                      eng::DecodeOptions{eng::kMaxPicturePixels, 20, 12}}) {
    std::string why;
    const auto tex = eng::DecodePicture(bytes, "fuzz", o, &why);
    if (!tex) {
      if (why.empty()) std::abort();
      continue;
    }
    if (!header || std::int64_t(header->width) * header->height > o.maxPixels) std::abort();
    const bool fitted = o.fitWidth > 0;
    if (!fitted && (tex->width() != header->width || tex->height() != header->height)) std::abort();
    if (fitted && (tex->width() > o.fitWidth || tex->height() > o.fitHeight || tex->width() < 1)) std::abort();
    (void)tex->opaque();
    (void)tex->AlphaAt(tex->width() - 1, tex->height() - 1);
  }
  (void)eng::IsWholePicture(bytes);

  // The same bytes as a pixel file of the content build.
  // In memory where there is a memory file system: a disk makes every run wait.
  static const std::string file = (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                              : std::filesystem::temp_directory_path().string()) +
                                  "/kelvorigs-fuzz-picture-" + std::to_string(getpid()) + ".tex";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::string error;
  eng::texture_file::Mapped px = eng::texture_file::Read(file, error);
  if (px.surface) {
    const auto* row = static_cast<const std::uint8_t*>(px.surface->pixels);
    volatile std::uint8_t last = row[std::size_t(px.surface->h - 1) * px.surface->pitch + std::size_t(px.surface->w) * 4 - 1];
    (void)last;
    SDL_FreeSurface(px.surface);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
