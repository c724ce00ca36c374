#include "engine/cloud/Cloud.h"

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/FileRead.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"

namespace eng::cloud {

const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

std::string LocalBackendDir() {
  const std::string& c = SceneTree::Get().sceneConfig().cloud;
  if (!c.empty() && c.rfind("http", 0) != 0) return c;
  return (SceneTree::Get().dataDir() / "cloud").string();
}

namespace {
// Missing, unreadable or broken files mean the defaults; trouble is one error line.
DependencyStatus ConfiguredStatus(const std::string& dir) {
  const std::string path = dir + "/config.json";
  std::string text, why;
  const FileReadStatus r = ReadRegularFile(path, 1 << 20, text, why);
  if (r == FileReadStatus::Missing) return DependencyStatus::Available;
  if (r != FileReadStatus::Ok) {
    Log::Error("Cloud configuration " + path + " cannot be read (" + why + "); using defaults");
    return DependencyStatus::Available;
  }
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("Cloud configuration " + path + " is not valid JSON; using defaults");
    return DependencyStatus::Available;
  }
  auto it = j.find("dependency_status");
  if (it == j.end() || !it->is_string()) return DependencyStatus::Available;
  for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
    if (*it == DependencyStatusName(DependencyStatus(i))) return DependencyStatus(i);
  return DependencyStatus::UnavailableOther;
}
}  // namespace

void CheckAndFixDependenciesAsync(std::shared_ptr<const LifeToken> owner, std::function<void(DependencyStatus)> done) {
  SceneTree& e = SceneTree::Get();
  const DependencyStatus s = ConfiguredStatus(LocalBackendDir());
  // The real SDK answers from a worker; its continuation comes back on the main thread.
  e.PostToMain(std::move(owner), [done = std::move(done), s] {
    if (done) done(s);
  });
}

}  // namespace eng::cloud
