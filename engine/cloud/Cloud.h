#pragma once
// The cloud services layer: the dependency check, named app instances (App.h), remote
// configuration (RemoteConfig.h), a realtime database with value listeners
// (Database.h) and file storage with capped downloads (Storage.h), over a local
// folder (the default, which works offline) or the hosted service.
//
// Threads: the work runs on workers (the dependency check, which asks no network, is
// answered at once). Results for the game arrive on the main thread at the start of a
// frame, and only while their owner is alive; the futures of remote configuration
// finish on the worker (their continuations only log and call the layer).
#include <functional>
#include <memory>
#include <string>

#include "engine/cloud/Future.h"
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

// The check, finished on a worker.
Future<DependencyStatus> CheckAndFixDependenciesAsync();
// The check, answered on the main thread at the start of a later frame (dropped if
// `owner` has died by then; a null owner belongs to the process).
void CheckAndFixDependenciesAsync(std::shared_ptr<const LifeToken> owner, std::function<void(DependencyStatus)> done);

// Stops every worker of the layer and waits for them (the end of a run, tests).
void Shutdown();

}  // namespace eng::cloud
