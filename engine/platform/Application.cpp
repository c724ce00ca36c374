#include "engine/platform/Application.h"

#include <SDL.h>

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

bool OpenURL(const std::string& url) {
  const bool safe = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
  if (!safe) {
    Log::Error("Refused to open a link with an unsafe scheme");
    return false;
  }
  if (SceneTree::Get().sceneConfig().headless) {
    Log::Info("Open URL: " + url);
    return true;
  }
  return SDL_OpenURL(url.c_str()) == 0;
}

void Quit() { SceneTree::Get().Quit(); }

std::string PersistentDataPath() { return SceneTree::Get().dataDir().string(); }

}  // namespace eng::Application
