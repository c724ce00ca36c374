/*
 * Drives two choice panels: one passes a chosen blueprint index to GameManager, the other deals
 * mission numbers to its items and passes on the chosen one. A press travels from an item's button
 * through the item's callback to the panel, and from there to GameManager. The callbacks made here
 * hold an eng::Ref and test it before use, so a press that arrives after its target is gone does
 * nothing. Finished missions and stars are read afresh from BuildManager each time the mission
 * panel opens.
 */
#include "game/flow/Lists.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/building/BuildManager.h"
#include "game/building/BuildProgress.h"
#include "game/flow/GameManager.h"

namespace kr {

void Item_Blueprint::Start() {
  if (auto* b = GetComponent<eng::Button>()) b->AddListener([r = eng::Ref<Item_Blueprint>(this)] {
      if (auto* self = r.get()) self->OnClick();
    });
}

void Item_Blueprint::OnClick() {
  // The loop runs over a copy, so a handler may add to or clear onClick during the call; the
  // change takes effect at the next press.
  auto handlers = onClick;
  for (auto& h : handlers)
    if (h) h(index);
}

KR_METHODS(Item_Mission, KR_BIND(Item_Mission, PlayPopAudio))

void Item_Mission::Start() {
  if (auto* b = GetComponentInChildren<eng::Button>(true)) b->AddListener([r = eng::Ref<Item_Mission>(this)] {
      if (auto* self = r.get()) self->OnClick();
    });
  tween = GetComponent<eng::TweenAnimation>();
}

void Item_Mission::OnClick() {
  if (onClick) onClick(curMission);
}

void Item_Mission::SetMission(int missionnumber, std::function<void(int)> onSelect) {
  if (!tween) tween = GetComponent<eng::TweenAnimation>();  // dealt before the first frame
  // A number without a picture leaves the old sprite in place, yet curMission below still takes
  // the number.
  if (eng::Image* img = img_mission.get())
    if (missionnumber >= 0 && missionnumber < int(spr_missions.size())) img->sprite = spr_missions[std::size_t(missionnumber)];
  curMission = missionnumber;
  onClick = std::move(onSelect);
  float delay = 0;
  if (eng::TweenAnimation* t = tween.get()) {
    t->DORestart();
    delay = t->delay;
  }
  // A deal while the last pop-in is still waiting would otherwise pop twice, once for
  // an item that has just shrunk back to nothing.
  CancelInvoke("PlayPopAudio");
  // The sound waits as long as the tween does, so both begin together; without a tween the delay
  // stays 0.
  Invoke("PlayPopAudio", delay);
}

void Item_Mission::SetFinished(bool finished) {
  if (eng::Object* o = obj_finished.get()) o->SetActive(finished);
}

// The mark's active state is the only record of this, so an item without a mark reports false even
// after SetFinished(true).
bool Item_Mission::finished() const {
  const eng::Object* o = obj_finished.get();
  return o && o->activeSelf();
}

void Item_Mission::PlayPopAudio() {
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(audio_pop);
}

void Panel_BlueprintList::Start() {
  for (auto& item : item_Blueprints)
    if (Item_Blueprint* it = item.get())
      it->onClick.push_back([r = eng::Ref<Panel_BlueprintList>(this)](int i) {
        if (auto* self = r.get()) self->OnSelectBluePrint(i);
      });
}

void Panel_BlueprintList::Open() {
  for (auto& item : item_Blueprints)
    if (Item_Blueprint* it = item.get())
      if (eng::Object* mark = it->obj_completed.get()) mark->SetActive(BuildProgress::IsCompleted(it->index));
  Panel::Open();
  // Only the alpha changes: opening shows the introduction again, and OnSelectBluePrint hides it
  // by setting the alpha to 0 while the rest of the colour is kept.
  col_introduce.a = 1;
  if (eng::Text* t = txt_introduce.get()) t->color = col_introduce;
}

void Panel_BlueprintList::OnSelectBluePrint(int index) {
  if (GameManager* gm = GameManager::Instance()) gm->Select_BlueScreen(index);
  col_introduce.a = 0;
  if (eng::Text* t = txt_introduce.get()) t->color = col_introduce;
}

namespace {
// Null when either manager is absent; the callers then treat no mission as finished and no
// building as chosen.
BuildManager* Building() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->mng_Build.get() : nullptr;
}

}  // namespace

void Panel_MisstionList::Open() {
  Panel::Open();
  ResetMissions();
  ShowProgress();
}

int Panel_MisstionList::missionCount() const {
  // -1 means no item has been seen yet, which keeps it apart from an item with 0 pictures. Picture
  // counts of 12, 10 and 12 give 10, so a dealt number has a picture in every item; without items
  // the result is 0.
  int n = -1;
  for (const auto& item : item_missions)
    if (const Item_Mission* it = item.get()) {
      const int pictures = int(it->spr_missions.size());
      n = n < 0 ? pictures : std::min(n, pictures);
    }
  return std::max(n, 0);
}

void Panel_MisstionList::ResetMissions() {
  const BuildManager* build = Building();
  auto finished = [build](int m) { return build && build->isMissionFinished(m); };
  // Each item draws from what is left, the missions not yet finished first: the items
  // hold a random ordering of distinct numbers, and one random draw is made per item.
  std::vector<int> fresh, played;
  for (int m = 0; m < missionCount(); ++m) (finished(m) ? played : fresh).push_back(m);
  for (auto& item : item_missions) {
    // The pool is chosen anew for each item. With five missions of which 1 and 3 are finished,
    // fresh is {0, 2, 4} and played is {1, 3}: the first three items share 0, 2 and 4, and a
    // fourth gets 1 or 3.
    std::vector<int>& pool = fresh.empty() ? played : fresh;
    if (pool.empty()) break;
    // k indexes the pool directly, which relies on Range leaving out its upper bound.
    const int k = eng::Random::Range(0, int(pool.size()));
    const int number = pool[std::size_t(k)];
    pool.erase(pool.begin() + k);
    Item_Mission* it = item.get();
    // An absent entry has already used up its draw and its number, so that mission is not shown in
    // this deal.
    if (!it) continue;
    it->SetMission(number, [r = eng::Ref<Panel_MisstionList>(this)](int n) {
      if (auto* self = r.get()) self->SelectMission(n);
    });
    it->SetFinished(finished(number));
  }
}

void Panel_MisstionList::ShowProgress() {
  const BuildManager* build = Building();
  const int index = build ? build->buildingIndex() : -1;
  if (eng::Image* img = img_building.get())
    img->sprite = index >= 0 && index < int(spr_buildings.size()) ? spr_buildings[std::size_t(index)] : nullptr;
  // The clamp keeps the star count within one building. With 2 finished, images 0 and 1 get
  // spr_progressOn and the rest spr_progressOff.
  const int stars = build ? std::min(build->finishedMissions(), BuildManager::kMissionsPerBuilding) : 0;
  for (std::size_t i = 0; i < img_progress.size(); ++i)
    if (eng::Image* img = img_progress[i].get()) img->sprite = int(i) < stars ? spr_progressOn : spr_progressOff;
}

void Panel_MisstionList::SelectMission(int index) {
  if (GameManager* gm = GameManager::Instance()) gm->Select_Mission(index);
}

}  // namespace kr
