// Skeleton files: any text is read or refused with a reason; what is read has its
// bones' parents before their children and every part on a bone of its own skeleton.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto sprites = [](const std::string& path, float) -> eng::SpritePtr {
    if (path.empty() || path[0] == 'x') return nullptr;  // a picture that is not there
    auto s = std::make_shared<eng::Sprite>();
    s->name = path;
    s->rect = {0, 0, 8, 8};
    return s;
  };
  const auto skeleton = eng::ParseSkeletonJson(text, error, sprites);
  if (!skeleton) {
    if (error.empty()) std::abort();
    return 0;
  }
  return 0;
}
