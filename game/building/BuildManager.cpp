/*
 * Runs the building site from choosing a building to the return to the lobby. Setting_Building
 * resets the progress, FinishMission raises it, and Show starts a growth task towards the matching
 * height. That task ends by calling onUnfinished or, for a complete building, by starting the
 * mini-buses. The finish control leads through the ending to a delayed ReturnLobby, which Hide
 * cancels.
 */
#include "game/building/BuildManager.h"

#include <algorithm>

#include <cstdio>

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "game/building/BuildProgress.h"
#include "game/building/Keepsake.h"
#include "game/building/MiniBus.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/DialogueBox.h"

namespace kr {

// ReturnLobby is invoked, queried and cancelled by its name as a string, so renaming it means
// changing those calls too.
KR_METHODS(BuildManager, KR_BIND(BuildManager, ReturnLobby))

DialogueBox* BuildManager::dialogueBox() {
  if (!db) db = eng::Engine::Get().FindObjectOfType<DialogueBox>();
  return db.get();
}

void BuildManager::Speak(const char* pattern) {
  const int c = eng::Random::Range(0, 4);
  // A draw of 2 picks Character(2) and turns "Mission_End_%03d" into "Mission_End_003".
  char key[64];
  std::snprintf(key, sizeof key, pattern, c + 1);
  if (DialogueBox* box = dialogueBox()) box->Open(DialogueBox::Character(c), key);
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
  // An index without a sprite is stored as -1, which BuildProgress ignores.
  building = s ? index : -1;
  finishedCount = 0;
  finishedMask = 0;
  // Extents are half sizes, hence the doubling. The height starts at 0 so that the first growth
  // rises from the ground.
  if (auto* b = spr_Building.get()) b->size = {s ? s->extents().x * 2 : 0, 0};
}

void BuildManager::FinishMission(int number) {
  // Steps of 0.34 give 0.34, 0.68 and then 1.02, clamped to 1, so the third mission completes the
  // building.
  setBuildRatio(ratio + kMissionStep);
  ++finishedCount;
  if (number >= 0 && number < 32) finishedMask |= 1u << unsigned(number);
  if (ratio >= 1) BuildProgress::MarkCompleted(building);
}

bool BuildManager::isMissionFinished(int number) const {
  return number >= 0 && number < 32 && (finishedMask >> unsigned(number)) & 1u;
}

void BuildManager::Show() {
  if (auto* g = canvasGroup.get()) {
    if (ratio >= 1) g->Show();
    else g->Hide();
  }
  // The site must be active before the growth starts, because this component sits on it and its
  // tasks end when it is hidden.
  if (auto* o = obj_Build.get()) o->SetActive(true);
  BuildRatioDraw();
}

bool BuildManager::showing() {
  const eng::Object* site = obj_Build.get();
  if (!site || !site->activeInHierarchy()) return false;
  if (growth.Running() || IsInvoking("ReturnLobby")) return true;
  const DialogueBox* box = dialogueBox();
  return box && box->speaking();
}

void BuildManager::BuildRatioDraw() {
  eng::SpriteRenderer* b = spr_Building.get();
  if (!b || !b->sprite) return;
  const eng::Vec2 ext = b->sprite->extents();
  const eng::Vec2 target{ext.x * 2, ext.y * 2 * ratio};
  // Ends a growth still running, so that two tasks do not set the size at once; the new one
  // continues from the current height.
  growth.Stop();
  if (ratio < 1) Speak("Mission_End_%03d");
  growth = StartCoroutine(BuildAnimation(target));
}

// Grows from the present size, so only the new progress is animated: a sprite 4 units high goes
// from 1.36 to 2.72 after the second mission.
eng::Task BuildManager::BuildAnimation(eng::Vec2 targetsize) {
  float t = 0;
  const eng::Vec2 start = spr_Building ? spr_Building.get()->size : eng::Vec2{};
  eng::ParticleSystem* dust = ps_dust.get();
  const eng::Vec2 dustPos = dust ? dust->transform().localPosition() : eng::Vec2{};
  if (dust) dust->Play(true);
  PlayAudioSource(as_Consturct.get(), true);
  for (;;) {
    t += eng::Time::deltaTime() * (1.0f / kGrowSeconds);
    eng::SpriteRenderer* b = spr_Building.get();
    if (!b) co_return;
    b->size = start + (targetsize - start) * eng::Clamp01(t);
    if (dust) {
      dust->transform().setLocalPosition({dustPos.x, b->size.y});
      // The dust spans the solid width of the top edge, plus a tenth: one pixel row read.
      const int y = int(b->size.y * kPixelsPerUnit);
      const eng::Texture* tex = b->sprite ? b->sprite->texture.get() : nullptr;
      // At full height the row can equal the texture's height, which is outside the image; the
      // dust then keeps its last width.
      if (tex && y < tex->height()) {
        eng::ShapeScale s = dust->shape.scale;
        // At 100 pixels per unit, 200 opaque pixels are 2 units wide, and 0.011 makes that 2.2.
        s.x = float(tex->CountOpaqueInRow(y)) * 0.011f;
        dust->shape.scale = s;
      }
    }
    if (t > 1) break;
    co_await eng::NextFrame{};
  }
  if (dust) dust->Stop(true);
  PlayAudioSource(as_Consturct.get(), false);
  if (ratio >= 1) {
    Speak("Build_Complete_%03d");
    for (auto& bus : minibus)
      if (MiniBus* m = bus.get()) m->Gen_DragItem();
    co_return;
  }
  co_await eng::Seconds{kWaitSeconds};
  if (onUnfinished) onUnfinished();
}

void BuildManager::OnClick_BuildEnd() {
  // The picture first: the site as the child left it, before the confetti.
  if (eng::Object* site = obj_Build.get())
    if (eng::Camera* cam = eng::Camera::main()) Keepsake::Save(*site, *cam, spr_friends);
  // Hiding the group also turns off its touches, so the finish control cannot be pressed again
  // while the return is pending.
  if (auto* g = canvasGroup.get()) g->Hide();
  Play_Ending();
  Invoke("ReturnLobby", kEndingSeconds);
}

void BuildManager::Play_Ending() {
  Speak("Build_End_%03d");
  for (auto& p : particles_ending)
    if (eng::ParticleSystem* ps = p.get()) ps->Play(true);
  // The music is muted, not stopped. BGM_Manager takes the 0 as its new base, so easing the dip
  // cannot bring it back.
  if (BGM_Manager* bgm = BGM_Manager::Instance())
    if (eng::AudioSource* a = bgm->Audio()) a->setVolume(0);
  PlayAudioSource(as_pan.get(), true);
  PlayAudioSource(as_Clap.get(), true);
}

void BuildManager::Stop_Ending() {
  for (auto& p : particles_ending)
    if (eng::ParticleSystem* ps = p.get()) ps->Stop(true);
}

void BuildManager::ReturnLobby() {
  RemoveMiniBusDragItem();
  if (onEnded) onEnded();
}

void BuildManager::RemoveMiniBusDragItem() {
  for (auto& bus : minibus)
    if (MiniBus* m = bus.get()) m->Remove_DragItem();
}

void BuildManager::Hide() {
  // The site's line, a "Hooray" that came while the child was leaving, is not heard
  // over the lobby.
  if (obj_Build && obj_Build.get()->activeSelf()) {
    // Runs only while the site is switched on, so hiding an already hidden site does not cut off a
    // line spoken elsewhere.
    if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->StopVoice();
    if (DialogueBox* box = dialogueBox()) box->Close();
  }
  if (auto* g = canvasGroup.get()) g->Hide();
  if (auto* o = obj_Build.get()) o->SetActive(false);
  Stop_Ending();
  if (eng::Object* root = obj_DragitemRoot.get())
    for (auto& child : root->children()) eng::Destroy(child.get());
  // A finish pressed before the child went home must not pull the lobby away later.
  CancelInvoke("ReturnLobby");
}

}  // namespace kr
