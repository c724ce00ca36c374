#pragma once
// The remote configuration facade (started by the splash scene): built-in defaults,
// the dependency check, the fetch and its log lines, and the newest build number.
#include <cstdint>

#include "engine/cloud/Future.h"
#include "game/core/Singleton.h"

namespace kr {

class FirebaseRemoteConfig : public Singleton<FirebaseRemoteConfig> {
 public:
  static constexpr const char* kTypeName = "FirebaseRemoteConfig";
  static constexpr std::int64_t kDefaultVersion = 108;

  // Sets the defaults, starts the dependency check and chains the fetch. The
  // continuations run on the cloud layer's worker and only log and call the layer.
  void InitializeFirebase();
  eng::cloud::Future<eng::cloud::Unit> FetchDataAsync();
  // The active "android_version" (108 until a fetched value is active).
  std::int64_t Get_Version();

 protected:
  FirebaseRemoteConfig() = default;

 private:
  friend class Singleton<FirebaseRemoteConfig>;
  // Static: the continuations on the worker hold no pointer to the instance.
  static eng::cloud::Future<eng::cloud::Unit> StartFetch();
  static void FetchComplete(const eng::cloud::Future<eng::cloud::Unit>& task);
  static constexpr const char* key_version = "android_version";
};

}  // namespace kr
