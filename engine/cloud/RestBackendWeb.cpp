// The web page has no libcurl: asked for the hosted service, it plays on the built-in
// values and an empty list, as the desktop program does with no address configured.
#ifdef __EMSCRIPTEN__
#include <memory>

#include "engine/cloud/LocalBackend.h"
#include "engine/cloud/RestBackend.h"
#include "engine/core/Log.h"

namespace eng::cloud {

std::shared_ptr<Backend> MakeRestBackend(const CloudConfig&, const std::string&, const std::string&) {
  Log::Info("cloud: the web page does not reach the hosted service; playing on the built-in values");
  return std::make_shared<LocalBackend>("", "Available");
}

}  // namespace eng::cloud
#endif  // __EMSCRIPTEN__
