#pragma once
// The data folder when the platform names none (neither HOME nor XDG_DATA_HOME is set):
// "kelvorigs-<uid>" under `root` (the temp folder), created owner-only. A folder of that
// name that is a link, belongs to another user or lets others in is not used: the run
// gets a fresh private folder instead, so its settings last for this run only (one
// [error] line says so). Nothing throws.
#include <filesystem>

namespace eng {

std::filesystem::path PrivateDataFolderIn(const std::filesystem::path& root);

}  // namespace eng
