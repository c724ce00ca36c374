#include "game/online/FirebaseRemoteConfig.h"

namespace kr {

// The fetch of the newest build number comes with the online work; until then the
// game runs on its built-in defaults.
void FirebaseRemoteConfig::InitializeFirebase() {}

}  // namespace kr
