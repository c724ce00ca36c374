/*
 * Carries a click on a list item through its panel to GameManager. Blueprint items call the
 * handlers their panel attached in Start; mission items call the one handler handed over with each
 * deal, and opening the mission panel deals again. Listeners hold references and test them, so a
 * click whose target has been destroyed does nothing.
 */
#include "game/ui/Lists.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/core/GameManager.h"

namespace kr {

void Item_Blueprint::Start() {
  if (auto* b = GetComponent<eng::Button>()) b->AddListener([r = eng::Ref<Item_Blueprint>(this)] {
      if (auto* self = r.get()) self->OnClick();
    });
}

void Item_Blueprint::OnClick() {
  // A copy is walked, so a handler may add or remove handlers without upsetting this loop.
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
  // A number without a picture keeps the old sprite, but it is still stored and reported on a
  // click.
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
  Invoke("PlayPopAudio", delay);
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
  Panel::Open();
  col_introduce.a = 1;
  if (eng::Text* t = txt_introduce.get()) t->color = col_introduce;
}

// Alpha 0 hides the introduction once a blueprint is picked; Open sets it back to 1.
void Panel_BlueprintList::OnSelectBluePrint(int index) {
  if (GameManager* gm = GameManager::Instance()) gm->Select_BlueScreen(index);
  col_introduce.a = 0;
  if (eng::Text* t = txt_introduce.get()) t->color = col_introduce;
}

void Panel_MisstionList::Open() {
  Panel::Open();
  ResetMissions();
}

// Deals each item a different number by removing what was drawn: from 0 to 5, k = 2 gives the
// first item 2 and leaves 0, 1, 3, 4, 5, so k = 2 again gives 3. An empty reference still uses up
// a number, and items past the sixth stay as they were.
void Panel_MisstionList::ResetMissions() {
  std::vector<int> pool{0, 1, 2, 3, 4, 5};
  for (auto& item : item_missions) {
    if (pool.empty()) break;
    const int k = eng::Random::Range(0, int(pool.size()));
    if (Item_Mission* it = item.get())
      it->SetMission(pool[std::size_t(k)], [r = eng::Ref<Panel_MisstionList>(this)](int i) {
        if (auto* self = r.get()) self->SelectMission(i);
      });
    pool.erase(pool.begin() + k);
  }
}

void Panel_MisstionList::SelectMission(int index) {
  if (GameManager* gm = GameManager::Instance()) gm->Select_Mission(index);
}

}  // namespace kr
