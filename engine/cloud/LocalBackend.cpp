/*
 * Answers the back end's questions from one folder, going to the disk again on each read and
 * keeping nothing between calls. An empty dir_ is answered before any path is built. Node and
 * storage paths must pass SplitSafePath before they are joined to the folder, and reads are capped
 * in size. WatchNode is a polling loop over ReadNode and holds its calling thread until it is
 * stopped.
 */
#include "engine/cloud/LocalBackend.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace eng::cloud {

namespace {
// Nothing at all under `file`, not even a link: nothing was published there. A link
// whose target is gone is something, and its read says what.
bool Absent(const std::string& file) {
  // The overload with an error code does not throw. A status that cannot be determined is not
  // not_found, so such a file goes on to the read instead of passing for unpublished.
  std::error_code ec;
  return std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found;
}
}  // namespace

LocalBackend::LocalBackend(std::string dir, std::string dependencyStatus)
    : dir_(std::move(dir)), dependencyStatus_(std::move(dependencyStatus)) {}

std::chrono::milliseconds& LocalBackend::PollInterval() {
  // Returned by reference, so a caller can change it; a running watch picks up the new interval at
  // its next wait.
  static std::chrono::milliseconds interval{250};
  return interval;
}

DependencyStatus LocalBackend::CheckDependencies() {
  // Relies on the statuses being numbered from 0 without gaps and UnavailableOther being the last;
  // a text that matches no name gives UnavailableOther.
  for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
    if (dependencyStatus_ == DependencyStatusName(DependencyStatus(i))) return DependencyStatus(i);
  return DependencyStatus::UnavailableOther;
}

FetchOutcome LocalBackend::FetchRemoteConfig(const AppOptions&, const StopFlag&) {
  FetchOutcome out;
  if (dir_.empty()) return out;
  const std::string file = dir_ + "/remote_config.json";
  if (Absent(file)) return out;  // nothing published: no values
  std::string why;
  auto text = ReadFileCapped(file, kRemoteConfigMaxBytes, &why);
  if (!text) {
    out.kind = FetchOutcome::Kind::Error;
    out.message = file + " " + why;
    return out;
  }
  auto j = ReadJson(*text, CloudJsonLimits(kRemoteConfigMaxBytes), &why);
  if (!j || !j->is_object()) {
    out.kind = FetchOutcome::Kind::Error;
    out.message = file + " is not a JSON object" + (j ? "" : " (" + why + ")");
    return out;
  }
  for (auto it = j->begin(); it != j->end(); ++it) out.values[it.key()] = it.value();
  return out;
}

NodeValue LocalBackend::ReadNode(const std::string& path) const {
  NodeValue v;
  if (dir_.empty()) return v;
  auto parts = SplitSafePath(path);
  if (!parts) {
    v.isError = true;
    v.message = "Invalid database path: the path has characters that are not allowed";
    return v;
  }
  std::filesystem::path file = std::filesystem::path(dir_) / "database";
  // Only the last part gets the suffix: parts a and b give database/a/b.json.
  for (std::size_t i = 0; i < parts->size(); ++i) file /= (i + 1 == parts->size()) ? (*parts)[i] + ".json" : (*parts)[i];
  if (Absent(file.string())) return v;  // a node without a value
  std::string why;
  auto text = ReadFileCapped(file.string(), kNodeMaxBytes, &why);
  if (!text) {
    v.isError = true;
    v.message = "Database node " + path + ": " + file.string() + " " + why;
    return v;
  }
  auto j = ReadJson(*text, CloudJsonLimits(kNodeMaxBytes), &why);
  if (!j) {
    v.isError = true;
    v.message = "Database node " + path + ": " + file.string() + " is " + why;
    return v;
  }
  // A file holding null gives the same result as a missing file, so a watcher sees no change
  // between the two.
  if (j->is_null()) return v;
  // The replace handler substitutes invalid UTF-8, where the default one would throw. Writing the
  // parsed value out again also drops the file's own whitespace.
  v.json = j->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return v;
}

void LocalBackend::WatchNode(const AppOptions&, const std::string& path, const StopFlag& stop,
                             const std::function<void(const NodeValue&)>& onValue) {
  // Empty until the first read, so the first result is reported even when it is an error or no
  // value.
  std::optional<NodeValue> last;
  while (!stop.stopped()) {
    NodeValue now = ReadNode(path);
    if (!last || !(*last == now)) {
      onValue(now);
      last = std::move(now);
    }
    if (!stop.SleepFor(PollInterval())) break;
  }
}

DownloadOutcome LocalBackend::Download(const AppOptions&, const std::string& path, std::size_t maxBytes,
                                       const StopFlag&) {
  DownloadOutcome out;
  if (dir_.empty()) {
    out.message = "Storage object " + path + " is missing";
    return out;
  }
  auto parts = SplitSafePath(path);
  if (!parts) {
    out.message = "Invalid storage path " + path;
    return out;
  }
  std::filesystem::path file = std::filesystem::path(dir_) / "storage";
  for (auto& p : *parts) file /= p;
  std::string why;
  auto bytes = ReadFileCapped(file.string(), maxBytes, &why);
  if (!bytes) {
    out.message = "Storage object " + path + " " + why;
    return out;
  }
  out.ok = true;
  out.bytes.assign(bytes->begin(), bytes->end());
  return out;
}

}  // namespace eng::cloud
