#include "game/building/BuildManager.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include <cstdio>

#include "engine/core/Random.h"
#include "game/audio/BGM_Manager.h"
#include "game/core/GameManager.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/DialogueBox.h"

namespace kr {

KR_METHODS(BuildManager, KR_BIND(BuildManager, ReturnLobby))

void BuildManager::Speak(const char* pattern) {
  const int c = eng::Random::Range(0, 4);
  char key[64];
  std::snprintf(key, sizeof key, pattern, c + 1);
  if (DialogueBox* db = eng::Engine::Get().FindObjectOfType<DialogueBox>()) db->Open(DialogueBox::Character(c), key);
}

void BuildManager::PlayAudioSource(eng::AudioSource* audio, bool play) {
  if (!audio) return;
  if (!play) audio->Stop();
  else if (SettingInfo::Instance()->Load_AudioFXState()) audio->Play();
}

void BuildManager::setBuildRatio(float v) { ratio = std::clamp(v, 0.0f, 1.0f); }

void BuildManager::Setting_Building(int index) {
  eng::SpritePtr s = index >= 0 && index < int(sprite_builds.size()) ? sprite_builds[std::size_t(index)] : nullptr;
  if (auto* b = spr_Building.get()) b->sprite = s;
  if (auto* g = spr_BuildingGuide.get()) g->sprite = s;
  ratio = 0;
  if (auto* b = spr_Building.get()) b->size = {s ? s->extents().x * 2 : 0, 0};
}

void BuildManager::Show() {
  if (auto* g = canvasGroup.get()) {
    if (ratio >= 1) g->Show();
    else g->Hide();
  }
  if (auto* o = obj_Build.get()) o->SetActive(true);
  BuildRatioDraw();
}

void BuildManager::BuildRatioDraw() {
  eng::SpriteRenderer* b = spr_Building.get();
  if (!b || !b->sprite) return;
  const eng::Vec2 ext = b->sprite->extents();
  const eng::Vec2 target{ext.x * 2, ext.y * 2 * ratio};
  growth.Stop();
  if (ratio < 1) Speak("Mission_End_%03d");
  growth = StartCoroutine(BuildAnimation(target));
}

eng::Task BuildManager::BuildAnimation(eng::Vec2 targetsize) {
  float t = 0;
  eng::SpriteRenderer* b = spr_Building.get();
  const eng::Vec2 start = b->size;
  PlayAudioSource(as_Consturct.get(), true);
  for (;;) {
    t += eng::Time::deltaTime() * 0.5f;
    const float k = eng::Clamp01(t);
    if (auto* r = spr_Building.get()) r->size = start + (targetsize - start) * k;
    if (t > 1) break;
    co_await eng::NextFrame{};
  }
  PlayAudioSource(as_Consturct.get(), false);
  if (ratio >= 1) {
    Speak("Build_Complete_%03d");
    co_return;
  }
  co_await eng::Seconds{3};
  if (GameManager* gm = GameManager::Instance()) gm->EndMission();
}

void BuildManager::OnClick_BuildEnd() {
  if (auto* g = canvasGroup.get()) g->Hide();
  Play_Ending();
  Invoke("ReturnLobby", 6);
}

void BuildManager::Play_Ending() {
  Speak("Build_End_%03d");
  if (BGM_Manager* bgm = BGM_Manager::Instance())
    if (eng::AudioSource* a = bgm->Audio()) a->setVolume(0);
  PlayAudioSource(as_pan.get(), true);
  PlayAudioSource(as_Clap.get(), true);
}

void BuildManager::ReturnLobby() {
  if (GameManager* gm = GameManager::Instance()) gm->ReturnLobby();
}

void BuildManager::Hide() {
  if (auto* g = canvasGroup.get()) g->Hide();
  if (auto* o = obj_Build.get()) o->SetActive(false);
}

}  // namespace kr
