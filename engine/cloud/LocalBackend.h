#pragma once
// The local back end: a folder that a publisher can fill by hand, and the back end that
// works offline. An empty or missing folder means defaults and no database values.
//
//   remote_config.json      remote values by key, e.g. {"android_version": 109}
//   database/<node>.json    the value of a node: "/android" is database/android.json,
//                           "/a/b" is database/a/b.json; a changed file is a changed value
//   storage/<path>          stored files by their path, e.g. storage/Thumbnail/English/car.png
//   config.json             configuration values (CloudConfig.h)
#include <chrono>
#include <string>

#include "engine/cloud/Backend.h"

namespace eng::cloud {

class LocalBackend : public Backend {
 public:
  LocalBackend(std::string dir, std::string dependencyStatus);

  DependencyStatus CheckDependencies() override;
  FetchOutcome FetchRemoteConfig(const AppOptions& project, const StopFlag& stop) override;
  void WatchNode(const AppOptions& app, const std::string& path, const StopFlag& stop,
                 const std::function<void(const NodeValue&)>& onValue) override;
  DownloadOutcome Download(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                           const StopFlag& stop) override;

  // The value of a node file as a listener sees it (one read).
  NodeValue ReadNode(const std::string& path) const;

  // How often a watched node file is read again.
  static std::chrono::milliseconds& PollInterval();

  static constexpr std::size_t kNodeMaxBytes = 1 << 20;
  static constexpr std::size_t kRemoteConfigMaxBytes = 256 * 1024;

 private:
  std::string dir_;
  std::string dependencyStatus_;
};

}  // namespace eng::cloud
