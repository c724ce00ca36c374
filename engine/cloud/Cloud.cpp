/*
 * Settles where the cloud layer finds its configuration and which back end answers its calls, and
 * keeps the named app instances. The address set for the run decides the local folder, the
 * config.json there gives the settings, and the two together form the key under which
 * CurrentBackend keeps or replaces its back end. Address, configurations, back end and apps sit in
 * separate process statics, each with its own mutex. Off the main thread, or without an engine,
 * lookups fall back on what was read or built last.
 */
#include "engine/cloud/Cloud.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/cloud/Backend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/cloud/LocalBackend.h"
#include "engine/cloud/RestBackend.h"
#include "engine/cloud/Statics.h"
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
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "UnavailableOther";
}

// --- configuration -----------------------------------------------------------------------

namespace {
struct Address {
  std::mutex m;
  std::string where;
  void Reset() {
    std::lock_guard lock(m);
    where.clear();
  }
};
}  // namespace

void SetBackendAddress(std::string where) {
  Address& a = ProcessStatic<Address>();
  std::lock_guard lock(a.m);
  a.where = std::move(where);
}

std::string BackendAddress() {
  Address& a = ProcessStatic<Address>();
  std::lock_guard lock(a.m);
  return a.where;
}

std::string LocalBackendDir() {
  const std::string c = BackendAddress();
  if (!c.empty() && c.rfind("https://", 0) != 0 && c.rfind("http://", 0) != 0) return c;
  return (SceneTree::Get().dataDir() / "cloud").string();
}

namespace {
constexpr std::size_t kConfigMaxBytes = 64 * 1024;
constexpr std::size_t kValueMaxChars = 2048;

// Leaves `out` alone unless the member is a string of at most kValueMaxChars bytes, so a default
// set beforehand survives. An empty string does count and overwrites it.
void Take(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= kValueMaxChars)
    out = it->get<std::string>();
}
void TakeApp(const nlohmann::json& j, const char* key, AppOptions& o) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return;
  Take(*it, "api_key", o.api_key);
  Take(*it, "app_id", o.app_id);
  Take(*it, "project_id", o.project_id);
  Take(*it, "database_url", o.database_url);
  Take(*it, "storage_bucket", o.storage_bucket);
}
}  // namespace

CloudConfig ReadConfig(const std::string& dir) {
  CloudConfig c;
  c.appIdentifier = kDefaultAppIdentifier;
  const std::string file = dir + "/config.json";
  // With an error code, exists reports a failure as false instead of throwing, and the defaults
  // stand.
  std::error_code ec;
  if (!dir.empty() && std::filesystem::exists(file, ec)) {
    std::string why;
    auto text = ReadFileCapped(file, kConfigMaxBytes, &why);
    std::optional<nlohmann::json> parsed;
    if (text) parsed = ReadJson(*text, CloudJsonLimits(kConfigMaxBytes), &why);
    // Without a parsed document j is null, so the checks below can ask its type in every case. The
    // conditional makes a new value, which the reference keeps alive to the end of the block.
    const nlohmann::json& j = parsed ? *parsed : nlohmann::json();
    if (!text) {
      Log::Error("Cloud configuration " + file + " " + why + "; using defaults");
    } else if (!parsed || !j.is_object()) {
      Log::Error("Cloud configuration " + file + " is not a JSON object" + (parsed ? "" : " (" + why + ")") +
                 "; using defaults");
    } else {
      Take(j, "app_identifier", c.appIdentifier);
      Take(j, "store_url", c.storeUrl);
      Take(j, "promotion_store_url", c.promotionStoreUrl);
      TakeApp(j, "project", c.project);
      TakeApp(j, "promotion", c.promotion);
      Take(j, "remote_config_url", c.remoteConfigUrl);
      Take(j, "installations_url", c.installationsUrl);
      Take(j, "storage_url", c.storageUrl);
      std::string backend;
      Take(j, "backend", backend);
      // Any other text, or no member at all, selects the local back end.
      c.rest = backend == "rest";
      Take(j, "dependency_status", c.dependencyStatus);
    }
  }
  if (c.appIdentifier.empty()) c.appIdentifier = kDefaultAppIdentifier;
  if (c.storeUrl.empty()) c.storeUrl = "market://details?id=" + c.appIdentifier;
  return c;
}

namespace {
// Config hands out references into these entries, so an entry must stay until Reset. `last` points
// into byDir, which is why both are cleared under one lock.
struct ConfigCache {
  std::mutex m;
  std::map<std::string, std::unique_ptr<CloudConfig>> byDir;  // entries never move
  const CloudConfig* last = nullptr;
  void Reset() {
    std::lock_guard lock(m);
    byDir.clear();
    last = nullptr;
  }
};
ConfigCache& Cache() { return ProcessStatic<ConfigCache>(); }
}  // namespace

const CloudConfig& Config() {
  ConfigCache& c = Cache();
  // Off the main thread (a remote-configuration continuation) the engine is not asked:
  // the configuration in use is the one the main thread read last.
  if (!hub::OnMainThread() || !SceneTree::TryGet()) {
    std::lock_guard lock(c.m);
    if (c.last) return *c.last;
    // Used when the main thread has read nothing yet. The empty folder name makes ReadConfig skip
    // the file, so this holds plain defaults.
    static const CloudConfig defaults = ReadConfig("");
    return defaults;
  }
  const std::string dir = LocalBackendDir();
  std::lock_guard lock(c.m);
  // A new folder gets an empty slot that is filled at once under the lock, so two callers can't
  // read the file twice. Later edits to the file go unseen until Reset.
  auto& slot = c.byDir[dir];
  if (!slot) slot = std::make_unique<CloudConfig>(ReadConfig(dir));
  c.last = slot.get();
  return *slot;
}

// --- paths and files -------------------------------------------------------------------

std::optional<std::vector<std::string>> SplitSafePath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  std::size_t i = (!path.empty() && path[0] == '/') ? 1 : 0;
  if (path.size() > 512) return std::nullopt;
  for (; i <= path.size(); ++i) {
    // A slash is imagined after the last character so that the final segment is closed like the
    // others. "/a/b" gives "a" and "b", while "a//b", "a/" and "" fail on an empty segment.
    const char ch = i < path.size() ? path[i] : '/';
    if (ch == '/') {
      if (cur.empty() || cur == "." || cur == "..") return std::nullopt;
      parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    // Only these ASCII characters pass, so a backslash, a colon or a control byte rejects the
    // whole path.
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                    ch == '_' || ch == '-' || ch == ' ';
    if (!ok) return std::nullopt;
    cur.push_back(ch);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

// The reason is worded to follow a file name in a message, such as "is missing". `why` may be null
// and is left untouched on success.
std::optional<std::string> ReadFileCapped(const std::string& file, std::size_t maxBytes, std::string* why) {
  std::string out, reason;
  switch (ReadRegularFile(file, maxBytes, out, reason)) {
    case FileReadStatus::Ok: return out;
    case FileReadStatus::Missing: reason = reason.empty() ? "is missing" : "is " + reason; break;
    case FileReadStatus::TooLarge: reason = "is " + reason; break;
    case FileReadStatus::Unreadable: reason = "cannot be read (" + reason + ")"; break;
  }
  if (why) *why = reason;
  return std::nullopt;
}

// --- back ends -------------------------------------------------------------------------

namespace {
// `key` describes how `current` was built, so the two change together; `testing` wins over both
// while it is set.
struct BackendSlot {
  std::mutex m;
  std::shared_ptr<Backend> testing;
  std::string key;
  std::shared_ptr<Backend> current;
  void Reset() {
    std::lock_guard lock(m);
    testing.reset();
    current.reset();
    key.clear();
  }
};
BackendSlot& Slot() { return ProcessStatic<BackendSlot>(); }
}  // namespace

void SetBackendForTesting(std::shared_ptr<Backend> b) {
  std::lock_guard lock(Slot().m);
  Slot().testing = std::move(b);
}

std::shared_ptr<Backend> CurrentBackend() {
  BackendSlot& s = Slot();
  {
    std::lock_guard lock(s.m);
    if (s.testing) return s.testing;
    if (!hub::OnMainThread() || !SceneTree::TryGet()) {
      if (!s.current) s.current = std::make_shared<LocalBackend>("", "Available");
      return s.current;
    }
  }
  const std::string cloud = BackendAddress();
  const bool address = cloud.rfind("https://", 0) == 0 || cloud.rfind("http://", 0) == 0;
  const bool rest = address || Config().rest;
  const std::string key = (rest ? "rest:" : "local:") + (address ? cloud : LocalBackendDir());
  std::lock_guard lock(s.m);
  if (s.current && s.key == key) return s.current;
  s.key = key;
  if (rest)
    s.current = MakeRestBackend(Config(), address ? cloud : std::string(), SceneTree::Get().dataDir().string());
  else
    s.current = std::make_shared<LocalBackend>(LocalBackendDir(), Config().dependencyStatus);
  return s.current;
}

// --- the dependency check and instances ----------------------------------------------------

// The check looks at the device and the configuration only, never the network, so it
// is answered at once; the main-thread form still answers at a later frame.
Future<DependencyStatus> CheckAndFixDependenciesAsync() {
  hub::EnsurePump();
  // The future is already finished, so a continuation added to it runs at once on the caller's
  // thread.
  return Completed(CurrentBackend()->CheckDependencies());
}

void CheckAndFixDependenciesAsync(std::shared_ptr<const LifeToken> owner, std::function<void(DependencyStatus)> done) {
  hub::EnsurePump();
  const DependencyStatus s = CurrentBackend()->CheckDependencies();
  // The status is taken now and carried by value; only the callback waits.
  hub::DeliverToMain(std::move(owner), [done = std::move(done), s] {
    if (done) done(s);
  });
}

void Shutdown() { hub::Shutdown(); }

namespace {
struct Apps {
  std::mutex m;
  std::map<std::string, std::unique_ptr<App>> byName;
  void Reset() {
    std::lock_guard lock(m);
    byName.clear();
  }
};
Apps& AllApps() { return ProcessStatic<Apps>(); }
}  // namespace

// A name that exists returns its first instance, and the new options are ignored.
App* App::Create(const AppOptions& options, const std::string& name) {
  Apps& a = AllApps();
  std::lock_guard lock(a.m);
  auto& slot = a.byName[name];
  if (!slot) slot.reset(new App(name, options));
  return slot.get();
}

App* App::GetInstance(const std::string& name) {
  Apps& a = AllApps();
  std::lock_guard lock(a.m);
  // find adds no entry for an unknown name, which Count would otherwise include.
  auto it = a.byName.find(name);
  return it == a.byName.end() ? nullptr : it->second.get();
}

int App::Count() {
  Apps& a = AllApps();
  std::lock_guard lock(a.m);
  return int(a.byName.size());
}

}  // namespace eng::cloud
