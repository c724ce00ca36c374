#pragma once
// Keepsake pictures: when a building is finished, a picture of the site as the
// camera sees it (the building, the buses and the toys as they lie) with the four
// friends along the bottom, kept in the data folder as keepsake_NNNNNN.png (six digits
// or more). A picture is written whole or not at all: into a temporary file of its own,
// created exclusively, every write checked, flushed and renamed into place, the folder
// flushed; on any failure the temporary file goes, the old pictures stay and one error
// line says why. The newest kKept are kept. Nothing is written through a link: a
// "keepsakes" that is a link or no folder is left alone with one line. Two games on one
// data folder take their numbers under its lock. Nothing leaves the device.
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <string>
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
// The saved pictures, newest first (regular files of ours only, in a keepsakes folder
// that is a real folder, never a link to one).
std::vector<std::filesystem::path> List();
// Bumped by every picture written, so views of the list know when to look again.
std::uint64_t Generation();
// Waits until every picture asked for is written or has failed.
void Flush();

// Removes one of the pictures List() gives; false (and nothing removed) for any other
// path, a link, one already gone or what cannot be removed, with `why`.
bool Delete(const std::filesystem::path& picture, std::string* why = nullptr);
// The bytes of one of the pictures List() gives, read without following a link and no
// more than kMaxBytes of them; false with `why` otherwise.
constexpr std::size_t kMaxBytes = 16u << 20;
bool Read(const std::filesystem::path& picture, std::vector<std::uint8_t>& out, std::string* why);

// Draws every sprite below `site` as `cam` frames it (at the 16:9 of the picture),
// then `friends` in a row along the bottom, and has it encoded and written on the
// engine's background threads (the encoding takes longer than a frame); the engine
// finishes a write still running before it shuts down. Returns the path it is written
// to, or an empty path after one error line; a failed write also leaves one error line
// (the game goes on).
std::filesystem::path Save(const eng::Object& site, const eng::Camera& cam, const std::vector<eng::SpritePtr>& friends);

}  // namespace kr::Keepsake
