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
  eng::Ref<eng::Object> obj_completed;  // the mark of a building the child has completed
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
  eng::Ref<eng::Object> obj_finished;  // the mark of a mission already finished for this building
  int curMission = -1;
  std::function<void(int)> onClick;

  void Start() override;
  void OnClick();
  void SetMission(int missionnumber, std::function<void(int)> onSelect);
  void SetFinished(bool finished);
  bool finished() const;
  eng::TweenAnimation* popIn() const { return tween.get(); }

 private:
  void PlayPopAudio();
  eng::Ref<eng::TweenAnimation> tween;
};

class Panel_BlueprintList : public Panel {
  KR_COMPONENT(Panel_BlueprintList, Panel)
 public:
  std::vector<eng::Ref<Item_Blueprint>> item_Blueprints;
  eng::Ref<eng::Text> txt_introduce;
  eng::Color col_introduce = eng::Color::White();

  void Start() override;
  // Shows the list with the completed buildings marked.
  void Open() override;

 private:
  void OnSelectBluePrint(int index);
};

// The mission list also shows the chosen building and how far it is: one star per
// finished mission, three for a complete building.
class Panel_MisstionList : public Panel {
  KR_COMPONENT(Panel_MisstionList, Panel)
 public:
  std::vector<eng::Ref<Item_Mission>> item_missions;
  eng::Ref<eng::Image> img_building;
  std::vector<eng::SpritePtr> spr_buildings;  // by blueprint index
  std::vector<eng::Ref<eng::Image>> img_progress;  // the stars, left to right
  eng::SpritePtr spr_progressOn, spr_progressOff;

  void Open() override;
  // Deals the mission numbers to the items in a random order that puts the missions
  // not yet finished for this building first, and marks the finished ones.
  void ResetMissions();
  // How many missions there are to deal: one for each picture every item holds (the
  // scene gives each item a picture per mission of the catalogue).
  int missionCount() const;
  // The building's picture and its stars, as the building manager has them.
  void ShowProgress();

 private:
  void SelectMission(int index);
};

}  // namespace kr
