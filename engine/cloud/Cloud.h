#pragma once
// The cloud services layer: the dependency check, which answers asynchronously
// (on the main thread, at the start of a later frame) with the status set in the
// local back end's configuration, the success value by default.
#include <functional>
#include <string>

namespace eng::cloud {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};

const char* DependencyStatusName(DependencyStatus s);

// The local back end: a folder (--cloud DIR) holding config.json, e.g.
// {"dependency_status": "UnavailableOther"}. Missing or bad files mean defaults.
std::string LocalBackendDir();

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

}  // namespace eng::cloud
