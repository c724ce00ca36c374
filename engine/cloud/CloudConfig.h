#pragma once
// The cloud configuration values, read from config.json in the local back end's folder
// so that a publisher sets them without a new build. Nothing secret or project-specific
// is built in: without the file the game has its own identifier and its store page
// (market://details?id=<identifier>); the promotion's store link has no default.
//
// config.json:
//   {"app_identifier": "com.kelvorigs.game",
//    "store_url": "market://details?id=com.kelvorigs.game",   the game's store page
//    "promotion_store_url": "https://…",                       the promotion panel's store link
//    "project":   {"api_key", "app_id", "project_id", "database_url", "storage_bucket"},
//    "promotion": {"api_key", "app_id", "project_id", "database_url", "storage_bucket"},
//    "backend": "rest",                  the hosted service instead of this folder
//    "remote_config_url", "installations_url", "storage_url": "https://…",   (optional)
//    "dependency_status": "Available"}
// With `--cloud https://ADDRESS` the hosted service is used too, and ADDRESS stands for
// every address the file leaves unset (a test server, a proxy).
// Members that are missing, of the wrong type or too long keep their defaults; a file
// that is not JSON gives an error line and every default.
#include <string>

#include "engine/cloud/App.h"

namespace eng::cloud {

struct CloudConfig {
  std::string appIdentifier;
  std::string storeUrl;
  std::string promotionStoreUrl;
  AppOptions project;    // the game's own project (remote configuration)
  AppOptions promotion;  // the more-apps project (database, storage)
  std::string remoteConfigUrl;
  std::string installationsUrl;
  std::string storageUrl;
  bool rest = false;
  std::string dependencyStatus = "Available";
};

// The default identifier of the game.
constexpr const char* kDefaultAppIdentifier = "com.kelvorigs.game";

// Where the cloud lives for this run (the command line's --cloud): a folder for the
// local back end, or the hosted service's address (http:// or https://); empty: the
// folder "cloud" in the data folder. Set before the engine starts; the process statics'
// reset empties it. Any thread.
void SetBackendAddress(std::string where);
std::string BackendAddress();

// The local back end's folder: --cloud DIR, or "cloud" in the data folder (also when
// --cloud names an address, since the configuration file lives there).
std::string LocalBackendDir();
// The configuration of the current engine's cloud folder, read once per folder.
const CloudConfig& Config();
// Reads a configuration from a folder (no caching; tests and the reader above).
CloudConfig ReadConfig(const std::string& dir);

}  // namespace eng::cloud
