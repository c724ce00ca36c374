/*
 * Holds settings in three layers: a fetch fills fetched_, an activation moves that into active_,
 * and GetLong looks in active_ and then in defaults_. A fetched value is therefore not readable
 * until it is activated. The layers and the status record share m_, which is not recursive;
 * ActivateLocked expects its caller to hold it.
 */
#include "engine/cloud/RemoteConfig.h"

#include <chrono>
#include <ctime>

#include "engine/cloud/Backend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/cloud/RemoteValue.h"
#include "engine/cloud/Statics.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"

namespace eng::cloud {

RemoteConfig& RemoteConfig::DefaultInstance() { return ProcessStatic<RemoteConfig>(); }

void RemoteConfig::Reset() {
  std::lock_guard lock(m_);
  defaults_.clear();
  active_.clear();
  fetched_.reset();
  info_ = {};
  everFetched_ = false;
}

std::uint64_t RemoteConfig::NowMs() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Future<Unit> RemoteConfig::SetDefaultsAsync(const std::map<std::string, nlohmann::json>& defaults) {
  std::lock_guard lock(m_);
  // Merges into the existing defaults: a key given again is overwritten, and one not mentioned
  // keeps its value.
  for (auto& [k, v] : defaults) defaults_[k] = v;
  return Completed(Unit{});
}

Future<Unit> RemoteConfig::FetchAsync() { return FetchAsync(kDefaultMinimumFetchIntervalMs); }

Future<Unit> RemoteConfig::FetchAsync(std::uint64_t minimumIntervalMs) {
  hub::EnsurePump();
  Promise<Unit> p;
  {
    std::lock_guard lock(m_);
    // With a fetch at 1000000 and an interval of 500, calls before 1000500 are answered here and
    // one at 1000500 fetches. everFetched_ is needed because fetch_time starts at 0, which a large
    // enough interval would take for a recent fetch.
    if (everFetched_ && info_.fetch_time + minimumIntervalMs > NowMs()) {
      info_.last_fetch_status = LastFetchStatus::Success;
      info_.last_fetch_failure_reason = FetchFailureReason::Invalid;
      p.Complete(Unit{});
      return p.future();
    }
    // Set before the request starts, since setting it afterwards could overwrite the outcome of a
    // callback that had already run.
    info_.last_fetch_status = LastFetchStatus::Pending;
  }
  auto backend = CurrentBackend();
  const AppOptions project = Config().project;
  backend->StartFetchRemoteConfig(project, [this, p](FetchOutcome out, bool stopped) mutable {
    if (stopped) {
      p.Cancel();
      return;
    }
    {
      std::lock_guard lock(m_);
      switch (out.kind) {
        case FetchOutcome::Kind::Ok:
          // Replaces an earlier fetch that was never activated; the two are not merged. The
          // failure cases leave fetched_ and fetch_time as they were.
          fetched_ = std::move(out.values);
          everFetched_ = true;
          info_.fetch_time = NowMs();
          info_.last_fetch_status = LastFetchStatus::Success;
          info_.last_fetch_failure_reason = FetchFailureReason::Invalid;
          break;
        case FetchOutcome::Kind::Throttled:
          info_.last_fetch_status = LastFetchStatus::Failure;
          info_.last_fetch_failure_reason = FetchFailureReason::Throttled;
          info_.throttled_end_time = std::uint64_t(out.throttledUntilMs);
          break;
        case FetchOutcome::Kind::Error:
          info_.last_fetch_status = LastFetchStatus::Failure;
          info_.last_fetch_failure_reason = FetchFailureReason::Error;
          // The game's own line says only that it failed; this one says what and why.
          Log::Error("Remote configuration: " + out.message);
          break;
      }
    }
    // Settled after the lock's scope has ended, because the continuation FetchAndActivateAsync
    // attaches takes m_ itself.
    if (out.kind == FetchOutcome::Kind::Ok) p.Complete(Unit{});
    else if (out.kind == FetchOutcome::Kind::Throttled) p.Fail("Fetch throttled");
    else p.Fail(out.message);
  });
  return p.future();
}

bool RemoteConfig::ActivateLocked() {
  if (!fetched_) return false;
  // Must come before the move, which empties the fetched map. The whole map is replaced, so a key
  // missing from the new fetch falls back to its default.
  const bool changed = active_ != *fetched_;
  active_ = std::move(*fetched_);
  // A moved-from optional still counts as filled; without the reset a second activation would
  // install the emptied map.
  fetched_.reset();
  return changed;
}

Future<bool> RemoteConfig::ActivateAsync() {
  std::lock_guard lock(m_);
  return Completed(ActivateLocked());
}

Future<bool> RemoteConfig::FetchAndActivateAsync() {
  Promise<bool> p;
  FetchAsync().ContinueWith([this, p](const Future<Unit>& f) mutable {
    if (f.IsCanceled()) return p.Cancel();
    if (f.IsFaulted()) return p.Fail(f.error());
    std::lock_guard lock(m_);
    p.Complete(ActivateLocked());
  });
  return p.future();
}

std::int64_t RemoteConfig::GetLong(const std::string& key) const {
  std::lock_guard lock(m_);
  const nlohmann::json* v = nullptr;
  // Presence alone decides: an active "abc" reads as 0 even when the default is 5.
  if (auto it = active_.find(key); it != active_.end()) v = &it->second;
  else if (auto d = defaults_.find(key); d != defaults_.end()) v = &d->second;
  return v ? ValueAsLong(*v) : 0;
}

ConfigInfo RemoteConfig::GetInfo() const {
  std::lock_guard lock(m_);
  return info_;
}

std::string FormatTime(std::uint64_t ms) {
  // Whole seconds only: 1999 ms prints as 1970-01-01 00:00:01 UTC.
  const std::time_t t = std::time_t(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

}  // namespace eng::cloud
