#pragma once
// The cloud services layer: the dependency check, which answers asynchronously
// (on the main thread, at the start of a later frame) with the status set in the
// local back end's configuration, the success value by default.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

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

// `done` runs on the main thread unless `owner` has died by then.
void CheckAndFixDependenciesAsync(std::shared_ptr<const LifeToken> owner, std::function<void(DependencyStatus)> done);

}  // namespace eng::cloud
