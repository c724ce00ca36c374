#include "game/online/FirebaseRemoteConfig.h"

#include <string>

#include "engine/cloud/Cloud.h"
#include "engine/cloud/RemoteConfig.h"
#include "engine/core/Log.h"

namespace kr {

namespace cloud = eng::cloud;

void FirebaseRemoteConfig::InitializeFirebase() {
  cloud::RemoteConfig::DefaultInstance().SetDefaultsAsync({{key_version, kDefaultVersion}});
  cloud::CheckAndFixDependenciesAsync().ContinueWith([](const cloud::Future<cloud::DependencyStatus>& task) {
    const cloud::DependencyStatus status = task.result().value_or(cloud::DependencyStatus::UnavailableOther);
    if (status == cloud::DependencyStatus::Available) {
      StartFetch();
    } else {
      eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                      cloud::DependencyStatusName(status));
    }
  });
}

cloud::Future<cloud::Unit> FirebaseRemoteConfig::FetchDataAsync() { return StartFetch(); }

cloud::Future<cloud::Unit> FirebaseRemoteConfig::StartFetch() {
  eng::Log::Info("Fetching data...");
  return cloud::RemoteConfig::DefaultInstance().FetchAsync().ContinueWith(
      [](const cloud::Future<cloud::Unit>& task) { FetchComplete(task); });
}

void FirebaseRemoteConfig::FetchComplete(const cloud::Future<cloud::Unit>& task) {
  if (task.IsCanceled()) eng::Log::Info("Fetch canceled.");
  else if (task.IsFaulted()) eng::Log::Info("Fetch encountered an error.");
  else if (task.IsCompleted()) eng::Log::Info("Fetch completed successfully!");

  cloud::RemoteConfig& rc = cloud::RemoteConfig::DefaultInstance();
  const cloud::ConfigInfo info = rc.GetInfo();
  switch (info.last_fetch_status) {
    case cloud::LastFetchStatus::Success:
      rc.FetchAndActivateAsync();
      eng::Log::Info("Remote data loaded and ready (last fetch time " + cloud::FormatTime(info.fetch_time) + ").");
      break;
    case cloud::LastFetchStatus::Failure:
      if (info.last_fetch_failure_reason == cloud::FetchFailureReason::Throttled)
        eng::Log::Info("Fetch throttled until " + cloud::FormatTime(info.throttled_end_time));
      else if (info.last_fetch_failure_reason == cloud::FetchFailureReason::Error)
        eng::Log::Info("Fetch failed for unknown reason");
      break;
    case cloud::LastFetchStatus::Pending:
      eng::Log::Info("Latest Fetch call still pending.");
      break;
  }
}

std::int64_t FirebaseRemoteConfig::Get_Version() { return cloud::RemoteConfig::DefaultInstance().GetLong(key_version); }

}  // namespace kr
