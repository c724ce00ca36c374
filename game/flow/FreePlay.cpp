/*
 * Runs the free-play scene from its fade in to the load of the lobby's scene. Start loads the
 * stored sound settings before it starts a random clip, then fades the white away. Update turns
 * the back key into closing a panel or going home, and the way home runs through OnClick_GoToHome.
 */
#include "game/flow/FreePlay.h"

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "game/audio/BGM_Manager.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/Panel.h"
#include "game/ui/Panel_Rest.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void FreePlay::Start() {
  SettingInfo* s = SettingInfo::Instance();
  s->Load_AudioFXState();
  s->Load_BGMState();
  s->Load_AudioFXVolume();
  s->Load_BGMVolume();
  const std::vector<eng::AudioClip> clips = eng::Resources::LoadAllAudioClips("AudioFiles/bgm");
  if (!clips.empty())
    if (BGM_Manager* bgm = BGM_Manager::Instance()) bgm->Play(clips[std::size_t(eng::Random::Range(0, int(clips.size())))]);
  if (eng::Image* w = img_white.get()) fade = eng::tween::Fade(w, 0.0f, kFadeSeconds);
}

void FreePlay::Update() {
  if (!eng::Engine::Get().input().backDown()) return;
  if (!Panel::openPanels().empty()) {
    Panel::CloseLastPanel();
    return;
  }
  if (Panel_Rest* r = panel_rest.get(); r && r->resting()) return;
  OnClick_GoToHome();
}

void FreePlay::Park() {
  for (VehicleBase* v : eng::Engine::Get().FindObjectsOfType<VehicleBase>()) {
    v->SetMoveAction(false);
    v->SetMissionAction(false);
  }
  if (BGM_Manager* bgm = BGM_Manager::Instance())
    if (eng::AudioSource* a = bgm->Audio()) a->setVolume(0);
}

void FreePlay::OnClick_GoToHome() {
  // The flag is not cleared again in this component, so a second press during the fade cannot
  // start another fade and another scene load.
  if (leaving_) return;
  leaving_ = true;
  eng::Image* w = img_white.get();
  // Without the white image there is no fade whose end could load the scene, so it loads at once.
  if (!w) {
    eng::Engine::Get().LoadScene("Main");
    return;
  }
  // The fade in may still be running on the same image; left alive, it would pull the alpha
  // towards 0 while the new one pulls it towards 1.
  fade.Kill();
  fade = eng::tween::Fade(w, 1.0f, kFadeSeconds).OnComplete([] { eng::Engine::Get().LoadScene("Main"); });
}

}  // namespace kr
