// The resources a skeleton file would load its pictures and texts from: none here, as
// the fuzz target hands the reader a lookup of its own.
#include "engine/resources/Resources.h"

namespace eng::Resources {

SpritePtr LoadSprite(std::string_view, Vec2, float) { return nullptr; }
std::optional<std::string> LoadText(std::string_view) { return std::nullopt; }

}  // namespace eng::Resources
