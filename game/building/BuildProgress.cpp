#include "game/building/BuildProgress.h"

#include "engine/runtime/Engine.h"
#include "engine/savefile/SaveFile.h"

namespace kr::BuildProgress {

namespace {
// Opened per call in the running engine's data folder, as the settings are.
eng::SaveFile File() { return eng::SaveFile(eng::Engine::Get().dataDir(), kFilePath); }
}  // namespace

std::string Key(int index) { return "Completed_" + std::to_string(index); }

bool IsCompleted(int index) {
  if (index < 0) return false;
  eng::SaveFile f = File();
  return f.FileExists() && f.GetBool(Key(index), false);
}

bool MarkCompleted(int index) {
  if (index < 0) return false;
  if (IsCompleted(index)) return true;  // nothing to write
  return File().SetBool(Key(index), true);
}

}  // namespace kr::BuildProgress
