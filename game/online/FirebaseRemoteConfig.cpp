#include "game/online/FirebaseRemoteConfig.h"

namespace kr {

// Fetches nothing: the game runs on its built-in defaults, the newest build number
// included.
void FirebaseRemoteConfig::InitializeFirebase() {}

}  // namespace kr
