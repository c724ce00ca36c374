#pragma once
// The hosted service over its public REST interfaces (what each call is: RestCalls.h),
// with libcurl on the layer's workers on the desktop (RestCurl.cpp) and with the
// browser's fetch on the web page (RestBackendWeb.cpp):
// - database: a streaming GET of "<database_url><path>.json" (server-sent events put,
//   patch, keep-alive, cancel, auth_revoked), redirects followed, reconnected with a
//   growing pause when the stream drops;
// - storage: the media download of an object, stopped as soon as it passes its cap;
// - remote configuration: the installation handshake (a random installation id kept in
//   the data folder, a token for the run) and then the fetch.
// Only https is spoken, and plain http to this machine's loopback address (tests).
// Keys and tokens go in request headers and are never logged. Every address comes from
// the configuration (or the base given with --cloud); none is built in.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "engine/cloud/Backend.h"
#include "engine/cloud/CloudConfig.h"

namespace eng::cloud {

struct RestSettings {
  std::chrono::milliseconds connectTimeout{10000};
  // A transfer that moves less than one byte a second for this long is dropped.
  std::chrono::milliseconds stallTimeout{30000};
  // A stream that hears nothing, not even a keep-alive, for this long is dropped.
  std::chrono::milliseconds streamIdle{90000};
  std::chrono::milliseconds firstRetry{1000};
  std::chrono::milliseconds maxRetry{60000};
  std::chrono::milliseconds defaultThrottle{3600000};
};
RestSettings& Rest();  // tests shorten the times

class RestBackend : public Backend {
 public:
  // `base`: the address standing for every one the configuration leaves unset (may
  // be empty). `dataDir`: where the installation id is kept.
  RestBackend(CloudConfig cfg, std::string base, std::string dataDir);

  DependencyStatus CheckDependencies() override;
  FetchOutcome FetchRemoteConfig(const AppOptions& project, const StopFlag& stop) override;
  void WatchNode(const AppOptions& app, const std::string& path, const StopFlag& stop,
                 const std::function<void(const NodeValue&)>& onValue) override;
  DownloadOutcome Download(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                           const StopFlag& stop) override;
#ifdef __EMSCRIPTEN__
  // The page waits on nothing: each call is a fetch whose answer comes in a callback.
  void StartFetchRemoteConfig(const AppOptions& project, std::function<void(FetchOutcome, bool)> done) override;
  void StartWatchNode(const AppOptions& app, const std::string& path, std::function<bool()> ended,
                      std::function<void(const NodeValue&)> onValue) override;
  void StartDownload(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                     std::function<void(DownloadOutcome)> done) override;
#endif

  // The installation id, made on first use (22 characters of base64url).
  std::string InstallationId();

  static constexpr std::size_t kMaxEventBytes = 1 << 20;
  static constexpr std::size_t kMaxResponseBytes = 256 * 1024;

 private:
  // A configured address, else the base; empty when neither is set.
  std::string Address(const std::string& configured) const;
  // The project and the addresses the remote configuration needs are all set.
  bool CanFetch(const AppOptions& project) const;
  // The run's installation token (empty until a handshake gives one).
  std::string Token();
  void SetToken(std::string token);
  CloudConfig cfg_;
  std::string base_;
  std::string dataDir_;
  std::mutex m_;
  std::string fid_, token_;
};

std::shared_ptr<Backend> MakeRestBackend(const CloudConfig& cfg, const std::string& base, const std::string& dataDir);

// https, or http to 127.0.0.1 / localhost / [::1].
bool IsAllowedAddress(const std::string& url);

}  // namespace eng::cloud
