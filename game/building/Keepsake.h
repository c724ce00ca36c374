#pragma once
// Keepsake pictures: when a building is finished, a picture of the site as the
// camera sees it (the building, the buses and the toys as they lie) with the four
// friends along the bottom, kept in the data folder. A picture is written whole or
// not at all (a temporary file renamed into place); the newest kKept are kept.
// Nothing leaves the device.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {
class Camera;
class Object;
}

namespace kr::Keepsake {

constexpr int kKept = 12;
constexpr int kWidth = 960, kHeight = 540;

// "keepsakes" in the data folder.
std::filesystem::path Folder();
// The saved pictures, newest first.
std::vector<std::filesystem::path> List();
// Bumped by every picture written, so views of the list know when to look again.
std::uint64_t Generation();
// Waits until every picture asked for is written or has failed.
void Flush();

// Draws every sprite below `site` as `cam` frames it (at the 16:9 of the picture),
// then `friends` in a row along the bottom, and has it written on a worker, one
// picture after another (the encoding takes longer than a frame). Returns the path
// it is written to, or an empty path after one error line; a failed write also
// leaves one error line (the game goes on).
std::filesystem::path Save(const eng::Object& site, const eng::Camera& cam, const std::vector<eng::SpritePtr>& friends);

}  // namespace kr::Keepsake
