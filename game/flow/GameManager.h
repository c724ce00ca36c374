#pragma once
// The spine of the game: every screen change of the main scene goes through here,
// along with the back key, quitting, the start-up device settings, the cloud check
// that gates the more-apps panel, and the choice of background music.
#include <deque>
#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/render/WorldRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Singleton.h"
#include "game/ui/GoToMain.h"
#include "game/ui/ScreenTransition.h"

namespace kr {

class MessageBox;
class Panel_Rest;
class Panel_BlueprintList;
class Panel_MisstionList;
class BuildManager;
class Mission;

class GameManager : public MonoSingleton<GameManager> {
  KR_COMPONENT(GameManager, MonoSingleton<GameManager>)
 public:
  // Scene wiring.
  eng::Ref<eng::RectTransform> rt_mainpanel;
  eng::Ref<eng::CanvasGroup> canvas_main;
  eng::Ref<Panel_BlueprintList> panel_BluePrint;
  eng::Ref<Panel_MisstionList> panel_Mission;
  eng::Ref<BuildManager> mng_Build;
  eng::Ref<eng::Object> obj_Lobby;
  eng::Ref<ScreenTransition> transition;
  std::vector<eng::Template> templates_mission;
  eng::Ref<GoToMain> gotomain;
  eng::Ref<eng::SpriteRenderer> spr_building;
  eng::Ref<Panel_Rest> panel_rest;

  void Start() override;
  void Update() override;

  void PlayGame();
  // The lobby's free-play control: through the white fade into the playground scene.
  void PlayFree();
  void Select_BlueScreen(int index);
  void Select_Mission(int index);
  // The site's hand-overs: to the mission list after an unfinished building, to the
  // lobby after the ending. Each waits while a question shows: it was asked about
  // the site, so the site stays until the child has answered it. (ReturnLobby is
  // also back from the blueprint list, where no question shows.)
  void EndMission();
  void ReturnLobby();
  void OnClick_GoToHome();
  void SettingMainPanel();
  // The play timer's break: no mission running, no site showing its building grow,
  // no screen change under way, no question, no grown-up in the gate or the corner.
  bool AtNaturalBreak();
  // The night screen came: the music goes quiet and the lobby's panels close.
  void Rest();
  // A grown-up woke the game: through the fade to the lobby.
  void Wake();
  // Straight to the site of blueprint `index` with its building complete, as after
  // three missions (the command line's quick way in); false for no such blueprint.
  bool OpenFinishedSite(int index);

  // Set after the main scene loads and before its first frame (the command line's
  // --mission N): the first activation opens straight in that mission on blueprint 0,
  // as if both were picked in the lists. Negative: none.
  int launchMission = -1;

  Mission* currentMission() const { return curmission.get(); }
  int currentMissionIndex() const { return curmissionIndex; }

 private:
  MessageBox* msgBox();
  const std::vector<eng::AudioClip>& clips_BGM();
  void Show_BluePrint();
  void LoadFreePlay();
  void StartMission();
  void CreateMission(int index);
  void CompleteMission();
  void Show_Build();
  void Reselect();
  void ShowLobby();
  void Resp_GoToHome(bool result);
  void GoToHome();
  void Active_Lobby(bool active);
  void Rest_QuitApp(bool result);
  void Transition(void (GameManager::*half)());
  // The transition to `half`, once no question shows.
  void AfterQuestion(void (GameManager::*half)());

  eng::Ref<MessageBox> msg;
  eng::Ref<Mission> curmission;
  int curmissionIndex = 0;
  void (GameManager::*afterQuestion)() = nullptr;  // a hand-over waiting for an answer
  std::vector<eng::AudioClip> bgms;
};

}  // namespace kr
