#pragma once
// Which buildings the child has completed, kept across runs in a small file of its
// own, "progress", beside the settings in the persistent data folder. It is written by
// the same save file as the settings: whole or not at all, and a broken file is moved
// aside and read as no building completed yet.
#include <string>

namespace kr::BuildProgress {

constexpr const char* kFilePath = "progress";
// The key of building `index` ("Completed_0", ...). Renaming it forgets every
// child's buildings, so it never changes.
std::string Key(int index);

bool IsCompleted(int index);
// Marks building `index` completed; false when the write failed (logged).
bool MarkCompleted(int index);

}  // namespace kr::BuildProgress
