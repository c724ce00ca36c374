/*
 * Declares two panels and the clickable items they hold. An item reports its number through stored
 * functions, and its panel passes that number on to the game.
 */
#pragma once
// The blueprint list and the mission list with their items.
#include <functional>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/audio/AudioClip.h"
#include "game/ui/Panel.h"

namespace kr {

class Item_Blueprint : public eng::Component {
  KR_COMPONENT(Item_Blueprint, eng::Component)
 public:
  int index = 0;
  std::vector<std::function<void(int)>> onClick;  // handlers, called in order
  void Start() override;
  void OnClick();
};

class Item_Mission : public eng::Component {
  KR_COMPONENT(Item_Mission, eng::Component)
  KR_METHOD_TABLE()
 public:
  eng::Ref<eng::Image> img_mission;
  std::vector<eng::SpritePtr> spr_missions;  // one picture per mission number
  eng::AudioClip audio_pop;
  // Stays -1 until the first SetMission, which also replaces onClick.
  int curMission = -1;
  std::function<void(int)> onClick;

  void Start() override;
  void OnClick();
  void SetMission(int missionnumber, std::function<void(int)> onSelect);
  // Null until Start or SetMission has looked the animation up, and still null afterwards if the
  // object has none.
  eng::TweenAnimation* popIn() const { return tween.get(); }

 private:
  void PlayPopAudio();
  eng::Ref<eng::TweenAnimation> tween;
};

// Start attaches a handler to the items listed at that moment; one added to the list later is not
// heard.
class Panel_BlueprintList : public Panel {
  KR_COMPONENT(Panel_BlueprintList, Panel)
 public:
  std::vector<eng::Ref<Item_Blueprint>> item_Blueprints;
  eng::Ref<eng::Text> txt_introduce;
  // Open and OnSelectBluePrint change only the alpha, so the colour itself is kept.
  eng::Color col_introduce = eng::Color::White();

  void Start() override;
  void Open() override;

 private:
  void OnSelectBluePrint(int index);
};

class Panel_MisstionList : public Panel {
  KR_COMPONENT(Panel_MisstionList, Panel)
 public:
  std::vector<eng::Ref<Item_Mission>> item_missions;  // at most six
  void Open() override;
  void ResetMissions();

 private:
  void SelectMission(int index);
};

}  // namespace kr
