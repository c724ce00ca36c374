#include "engine/platform/Application.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstring>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"

namespace eng::Application {
namespace {
int g_sleep = 0;
}

void SetTargetFrameRate(int fps) { SceneTree::Get().SetFrameRate(fps); }
int TargetFrameRate() { return SceneTree::Get().targetFrameRate(); }

void SetSleepTimeout(int timeout) {
  g_sleep = timeout;
  if (timeout == kNeverSleep) SDL_DisableScreenSaver();
}
int SleepTimeout() { return g_sleep; }

bool IsSafeURL(const std::string& url) {
  static constexpr const char* kSchemes[] = {"https://", "market://", "itms-apps://"};
  bool scheme = false;
  for (const char* sc : kSchemes) scheme = scheme || (url.rfind(sc, 0) == 0 && url.size() > std::strlen(sc));
  if (!scheme || url.size() > 2048) return false;
  // An address is ASCII (anything else travels percent-encoded): a raw byte past it
  // could carry a right-to-left override that makes the link read as another.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

bool OpenURL(const std::string& url) {
  if (!IsSafeURL(url)) {
    // The link is outside data: shown with its unprintable characters escaped.
    std::string shown;
    for (unsigned char c : url.substr(0, 200)) {
      if (c < 0x20 || c >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
      } else {
        shown += char(c);
      }
    }
    Log::Error("Refused to open a link that is not a safe store or https address: " + shown);
    return false;
  }
  if (SceneTree::Get().sceneConfig().headless) {
    Log::Info("open URL " + url);
    return true;
  }
  return SDL_OpenURL(url.c_str()) == 0;
}

void Quit() { SceneTree::Get().Quit(); }

bool OfferCopy(const std::string& path, const std::string& name) {
#ifdef __EMSCRIPTEN__
  // Module.krDownload is the page's (tools/web/pre.js).
  return EM_ASM_INT({ return Module.krDownload(UTF8ToString($0), UTF8ToString($1)); }, path.c_str(), name.c_str()) != 0;
#else
  (void)path;
  (void)name;
  return false;
#endif
}

std::string PersistentDataPath() { return SceneTree::Get().dataDir().string(); }

}  // namespace eng::Application
