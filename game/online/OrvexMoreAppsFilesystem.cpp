/*
 * Stores and reads thumbnail files below one base folder. Each file operation first passes its
 * path through Checked, so a refused path never reaches the disk, and failures come back as false
 * or none.
 */
#include "game/online/OrvexMoreAppsFilesystem.h"

#include <filesystem>

#include "engine/cloud/Backend.h"
#include "engine/core/AtomicFile.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace kr {

namespace fs = std::filesystem;

// The string is never freed, so returned references stay valid; a static reset only empties it,
// and the next call reads the folder again.
const std::string& OrvexMoreAppsFilesystem::BasePath() {
  static std::string* base = [] {
    auto* b = new std::string();
    eng::RegisterStaticReset([b] { b->clear(); });
    return b;
  }();
  if (base->empty()) *base = eng::Application::PersistentDataPath();
  return *base;
}

bool OrvexMoreAppsFilesystem::IsCachePath(const std::string& path) {
  auto parts = eng::cloud::SplitSafePath(path);
  // The prefix must stand at the very start, and at least one segment must follow the folder:
  // "/Thumbnail/car.ima" splits into two parts and passes.
  return path.rfind("/Thumbnail/", 0) == 0 && parts && parts->size() >= 2;
}

namespace {
bool Checked(const std::string& path) {
  if (OrvexMoreAppsFilesystem::IsCachePath(path)) return true;
  eng::Log::Error("Thumbnail cache: refused the path " + path.substr(0, 200));
  return false;
}
}  // namespace

bool OrvexMoreAppsFilesystem::FileExists(const std::string& path) {
  if (!Checked(path)) return false;
  // With an error code the query does not throw; a failed lookup counts as no file.
  std::error_code ec;
  return fs::is_regular_file(BasePath() + path, ec);
}

bool OrvexMoreAppsFilesystem::Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (!Checked(path)) return false;
  // Joined as text because the path starts with a slash: the filesystem "/" operator would drop
  // the base folder on POSIX systems.
  const fs::path file = BasePath() + path;
  const fs::path folder = file.parent_path();
  eng::Log::Info(folder.string());
  std::error_code ec;
  // A folder that already exists is no error here.
  fs::create_directories(folder, ec);
  if (ec) {
    eng::Log::Error("Thumbnail cache: cannot make " + folder.string() + ": " + ec.message());
    return false;
  }
  std::string why;
  if (!eng::WriteFileWhole(file, bytes.data(), bytes.size(), &why)) {
    eng::Log::Error("Thumbnail cache: cannot write " + file.string() + " (" + why + ")");
    return false;
  }
  return true;
}

void OrvexMoreAppsFilesystem::Remove(const std::string& path) {
  if (!Checked(path)) return;
  std::error_code ec;
  fs::remove(BasePath() + path, ec);  // a link goes, never what it points at
}

std::optional<std::vector<std::uint8_t>> OrvexMoreAppsFilesystem::Load(const std::string& path) {
  if (!Checked(path)) return std::nullopt;
  auto text = eng::cloud::ReadFileCapped(BasePath() + path, kMaxFileBytes);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace kr
