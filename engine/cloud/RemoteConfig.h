#pragma once
// Remote configuration of the game's own project: built-in defaults, a fetch that keeps
// the fetched values aside, an activation that makes them the values read, and a
// status record of the last fetch. Thread-safe: the futures finish on a worker and
// their continuations may read and call it there.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/cloud/Future.h"

namespace eng::cloud {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  std::uint64_t fetch_time = 0;           // ms since the epoch of the last successful fetch
  LastFetchStatus last_fetch_status = LastFetchStatus::Success;
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Invalid;
  std::uint64_t throttled_end_time = 0;   // ms since the epoch
};

class RemoteConfig {
 public:
  static RemoteConfig& DefaultInstance();

  static constexpr std::uint64_t kDefaultMinimumFetchIntervalMs = 12ull * 60 * 60 * 1000;

  Future<Unit> SetDefaultsAsync(const std::map<std::string, nlohmann::json>& defaults);
  // Fetches unless the last successful fetch is younger than the interval (then the
  // values fetched then stay, and the future completes at once).
  Future<Unit> FetchAsync();
  Future<Unit> FetchAsync(std::uint64_t minimumIntervalMs);
  // Makes the fetched values active; true when something changed.
  Future<bool> ActivateAsync();
  Future<bool> FetchAndActivateAsync();

  // The active value, else the default, read as a 64-bit integer (0 when neither is a
  // number or a string of one).
  std::int64_t GetLong(const std::string& key) const;
  ConfigInfo GetInfo() const;

  // The clock the fetch interval and the status record use (ms since the epoch).
  static std::uint64_t NowMs();

  // Back to no defaults and no values (the process statics' reset).
  void Reset();

 private:
  template <class T>
  friend T& ProcessStatic();
  RemoteConfig() = default;
  bool ActivateLocked();

  mutable std::mutex m_;
  std::map<std::string, nlohmann::json> defaults_, active_;
  std::optional<std::map<std::string, nlohmann::json>> fetched_;
  ConfigInfo info_;
  bool everFetched_ = false;
};

// The date-time text form of the log lines: "2026-12-24 22:11:11 UTC".
std::string FormatTime(std::uint64_t msSinceEpoch);

}  // namespace eng::cloud
