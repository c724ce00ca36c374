#pragma once
// What a cloud back end does; the public classes (RemoteConfig, Database, Storage) start
// each call through its Start form, which by default runs the blocking form on a worker
// thread. Two back ends: a local folder (LocalBackend.h) and the hosted service over its
// REST interfaces. Every blocking method may be called from any worker.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cloud/App.h"
#include "engine/cloud/Cloud.h"
#include "engine/cloud/Hub.h"
#include "engine/core/JsonRead.h"

namespace eng::cloud {

struct FetchOutcome {
  enum class Kind { Ok, Throttled, Error } kind = Kind::Ok;
  std::map<std::string, nlohmann::json> values;  // Ok: the remote values by key
  std::int64_t throttledUntilMs = 0;             // Throttled
  std::string message;                           // Error
};

// One value of a database node: an error, or the node's JSON text (none: no value).
struct NodeValue {
  bool isError = false;
  std::string message;
  std::optional<std::string> json;
  bool operator==(const NodeValue&) const = default;
};

struct DownloadOutcome {
  bool ok = false;
  std::string message;
  std::vector<std::uint8_t> bytes;
};

class Backend : public std::enable_shared_from_this<Backend> {
 public:
  virtual ~Backend() = default;
  virtual DependencyStatus CheckDependencies() = 0;
  // Gives up as soon as `stop` says so.
  virtual FetchOutcome FetchRemoteConfig(const AppOptions& project, const StopFlag& stop) = 0;
  // Reports the node's current value, then each change, until `stop` says so.
  virtual void WatchNode(const AppOptions& app, const std::string& path, const StopFlag& stop,
                         const std::function<void(const NodeValue&)>& onValue) = 0;
  // Never more than `maxBytes`: a larger object fails while it arrives.
  virtual DownloadOutcome Download(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                                   const StopFlag& stop) = 0;

  // What the public classes call (main thread; the back end is owned by a shared_ptr).
  // The answers come as the layer's own work (hub::OnMainThread() is false there): from
  // a worker running the blocking form above, or, on a back end that waits on the
  // browser instead, from the page's callbacks. An answer after the layer has stopped
  // (hub::Shutdown) is given with `stopped` set, or not at all.
  virtual void StartFetchRemoteConfig(const AppOptions& project, std::function<void(FetchOutcome, bool stopped)> done);
  // Values until `ended` says so or the layer stops.
  virtual void StartWatchNode(const AppOptions& app, const std::string& path, std::function<bool()> ended,
                              std::function<void(const NodeValue&)> onValue);
  virtual void StartDownload(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                             std::function<void(DownloadOutcome)> done);
};

// The back end the current engine's configuration names (main thread).
std::shared_ptr<Backend> CurrentBackend();
// Tests: a back end of their own in place of the configured one (null: back to normal).
void SetBackendForTesting(std::shared_ptr<Backend> b);

// A storage or database path: segments of letters, digits, '.', '_', '-' and ' ',
// none of them "." or "..", joined by '/', with or without a leading '/'. Returns the
// segments, or none for anything else.
std::optional<std::vector<std::string>> SplitSafePath(const std::string& path);

// Reads a whole file, but never more than `maxBytes` (none: missing, not a regular
// file, unreadable or too big; `why` says which).
// What a document of the cloud (a file of the local folder, an answer, an event's data)
// may be: at most `maxBytes`, 32 levels deep, 100000 values. Every one is read with these.
inline JsonLimits CloudJsonLimits(std::size_t maxBytes) { return JsonLimits{maxBytes, 32, 100000}; }

std::optional<std::string> ReadFileCapped(const std::string& file, std::size_t maxBytes, std::string* why = nullptr);

}  // namespace eng::cloud
