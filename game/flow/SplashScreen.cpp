/*
 * Applies the frame rate and sleep settings, starts Firebase and loads the stored sound settings,
 * then moves on to the main scene through a delayed call.
 */
#include "game/flow/SplashScreen.h"

#include "engine/platform/Application.h"
#include "engine/runtime/Engine.h"
#include "game/online/FirebaseRemoteConfig.h"
#include "game/settings/SettingInfo.h"

namespace kr {

// Invoke in Start finds the method by its name string, so this binding and that string must change
// together.
KR_METHODS(SplashScreen, KR_BIND(SplashScreen, LoadLobbyScene))

void SplashScreen::Start() {
  eng::Application::SetTargetFrameRate(60);
  eng::Application::SetSleepTimeout(eng::Application::kNeverSleep);
  FirebaseRemoteConfig::Instance()->InitializeFirebase();
  SettingInfo::Instance()->Load_AudioFXState();
  SettingInfo::Instance()->Load_BGMState();
  SettingInfo::Instance()->Load_AudioFXVolume();
  SettingInfo::Instance()->Load_BGMVolume();
  Invoke("LoadLobbyScene", 3.0f);
}

void SplashScreen::LoadLobbyScene() { eng::Engine::Get().LoadScene("Main"); }

}  // namespace kr
