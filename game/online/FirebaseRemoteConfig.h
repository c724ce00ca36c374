#pragma once
// The remote configuration facade (started by the splash scene).
#include "game/core/Singleton.h"

namespace kr {

class FirebaseRemoteConfig : public Singleton<FirebaseRemoteConfig> {
 public:
  static constexpr const char* kTypeName = "FirebaseRemoteConfig";
  void InitializeFirebase();

 private:
  friend class Singleton<FirebaseRemoteConfig>;
  FirebaseRemoteConfig() = default;
};

}  // namespace kr
