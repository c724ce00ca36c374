#pragma once
// Where the game's files live on this device, when the run names no folder of its own
// (the engine asks these for its assetsDir() and dataDir()).
#include <filesystem>

namespace eng {

// The built assets: KELVORIGS_ASSETS when set, else an "assets" folder beside the
// executable, else the build tree's.
std::filesystem::path AssetsFolder();
// The per-user data folder SDL names for the game; with neither HOME nor
// XDG_DATA_HOME set, PrivateDataFolderIn the temp folder, chosen once per run.
std::filesystem::path DataFolder();

// The data folder when the platform names none: "kelvorigs-<uid>" under `root` (the
// temp folder), created owner-only. A folder of that name that is a link, belongs to
// another user or lets others in is not used: the run gets a fresh private folder
// instead, so its settings last for this run only (one [error] line says so). Nothing
// throws.
std::filesystem::path PrivateDataFolderIn(const std::filesystem::path& root);

}  // namespace eng
