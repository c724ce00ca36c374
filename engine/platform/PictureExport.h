#pragma once
// Saving a copy of one of the game's pictures where the player keeps pictures. On a
// desktop that is the user's pictures folder (XDG_PICTURES_DIR in user-dirs.dirs of
// the configuration folder, else "Pictures" in the home folder), under a name of its
// own that never replaces a file already there. A platform without such a folder (the
// web page) sets a saver of its own, e.g. one that offers the bytes as a download.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace eng::PictureExport {

struct Result {
  bool ok = false;
  std::string where;  // the copy's path (or the name the saver offered it under)
  std::string why;    // what went wrong, when not ok
};
using Saver = std::function<Result(const std::vector<std::uint8_t>& png, const std::string& name)>;

// Replaces the desktop's saver; an empty one puts the desktop's back.
void SetSaver(Saver saver);
// Saves `png` under `name` ("keepsake_000012.png"; the desktop's saver puts the game's
// name in front) through the current saver.
Result Save(const std::vector<std::uint8_t>& png, const std::string& name);

// The desktop's pictures folder as the environment gives it; empty without a home.
std::filesystem::path PicturesFolder();

}  // namespace eng::PictureExport
