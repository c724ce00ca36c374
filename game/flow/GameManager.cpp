/*
 * Moves the main scene between the lobby, the two lists, a running mission and the building site.
 * A faded change is a member function without arguments, the half, handed to Transition, so what
 * it needs, such as the picked mission's index, waits in a member. A round goes from
 * Show_BluePrint through the two selections to StartMission, then by CompleteMission to
 * Show_Build, and leaves by EndMission or ReturnLobby. curmission marks a running mission for the
 * back key, CreateMission and the play timer's break.
 */
#include "game/flow/GameManager.h"

#include <utility>

#include "engine/cloud/Cloud.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"
#include "game/audio/BGM_Manager.h"
#include "game/building/BuildManager.h"
#include "game/flow/Lists.h"
#include "game/localization/LocalizationManager.h"
#include "game/missions/Mission.h"
#include "game/online/FirebaseRemoteConfig.h"
#include "game/online/OrvexMoreApps.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel.h"
#include "game/ui/Panel_Grownups.h"
#include "game/ui/Panel_ParentGate.h"
#include "game/ui/Panel_Rest.h"

namespace kr {

// --- GameManager ------------------------------------------------------------------------

MessageBox* GameManager::msgBox() {
  // The box is searched for on first use and again once the remembered one is gone. With none in
  // the scene the result is null, so callers check it.
  if (!msg) {
    for (MessageBox* m : eng::Engine::Get().FindObjectsOfType<MessageBox>()) {
      msg = m;
      break;
    }
  }
  return msg.get();
}

const std::vector<eng::AudioClip>& GameManager::clips_BGM() {
  // Loaded once and kept; if nothing was found, the next call tries again.
  if (bgms.empty()) bgms = eng::Resources::LoadAllAudioClips("AudioFiles/bgm");
  return bgms;
}

void GameManager::Start() {
  eng::Application::SetSleepTimeout(eng::Application::kNeverSleep);
  eng::Application::SetTargetFrameRate(60);
  // Only the more-apps panel hangs on this check: a failure is logged, and the music and the lobby
  // do not depend on it.
  eng::cloud::CheckAndFixDependenciesAsync(lifeToken(), [](eng::cloud::DependencyStatus status) {
    if (status == eng::cloud::DependencyStatus::Available) {
      if (OrvexMoreApps* m = OrvexMoreApps::Instance()) m->Init();
    } else {
      eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                      eng::cloud::DependencyStatusName(status));
    }
  });
  const auto& clips = clips_BGM();
  if (!clips.empty()) {
    const int i = eng::Random::Range(0, int(clips.size()));
    if (BGM_Manager* bgm = BGM_Manager::Instance()) bgm->Play(clips[std::size_t(i)]);
  }
  SettingMainPanel();
  // The exchange puts -1 back, so a launch mission is used once. 0 is a valid mission, which is
  // why none is a negative number. The calls keep the order of a child's own picks: lobby away,
  // blueprint 0, then the mission.
  if (const int launch = std::exchange(launchMission, -1); launch >= 0) {
    Show_BluePrint();
    Select_BlueScreen(0);
    Select_Mission(launch);
  }
}

void GameManager::Update() {
  // This comes before the back key's early return, so a waiting hand-over is looked at every frame
  // and not just on a key press. The exchange clears it before the transition starts, so it runs
  // once. A missing message box counts as answered.
  if (afterQuestion)
    if (MessageBox* m = msgBox(); !m || !m->isOpen()) Transition(std::exchange(afterQuestion, nullptr));
  if (!eng::Engine::Get().input().backDown()) return;
  // The back key means what the screen the child sees means: during a fade it
  // waits for the screen to come (the lobby's quit question over the list coming
  // in, and a yes that quit the game, were what it meant before).
  if (ScreenTransition* t = transition.get(); t && t->changing()) return;
  if (Panel_Rest* r = panel_rest.get(); r && r->resting()) {
    // Only the gate leaves the night screen; the back key closes the gate itself.
    if (!Panel::openPanels().empty()) Panel::CloseLastPanel();
    return;
  }
  // Only the panels the child can see: the lists stay open but switched off under a
  // mission and its site, and back closing those did nothing the child could see.
  std::vector<Panel*> open = Panel::openPanels();
  std::erase_if(open, [](Panel* p) { return !p || !p->gameObject()->activeInHierarchy(); });
  // The blueprint list is the first screen after the lobby: back from it is back
  // to the lobby (closing it alone left an empty sky with only the home control).
  GoToMain* home = gotomain.get();
  // Active_Lobby opens the home control when the lobby goes, so its alpha tells which side the
  // child is on. Only exactly 1 counts: a control still fading in does not yet mean the lobby is
  // hidden.
  const bool lobbyHidden = home && home->canvasGroup() && home->canvasGroup()->alpha == 1.0f;
  // The list must be the one visible panel: with the mission list open over it there are two, and
  // back closes the last of them below.
  if (lobbyHidden && !curmission && open.size() == 1 && open.back() == static_cast<Panel*>(panel_BluePrint.get())) {
    ReturnLobby();
    return;
  }
  if (!open.empty()) {
    open.back()->Close();
    return;
  }
  if (lobbyHidden) {
    OnClick_GoToHome();
    return;
  }
  // The quit question needs the lobby fully shown; at a lower alpha the key does nothing.
  if (eng::CanvasGroup* c = canvas_main.get(); c && c->alpha == 1.0f) {
    if (MessageBox* m = msgBox())
      m->AddMessage(LocalizationManager::Instance()->Get("UIText_AppQuit"), MessageBox::Type::YESorNO,
                    [r = eng::Ref<GameManager>(this)](bool yes) {
                      if (auto* self = r.get()) self->Rest_QuitApp(yes);
                    });
  }
}

// The callback holds a Ref and not a bare this, because it runs later, when the manager may be
// gone; the Ref then reads null and the half is skipped. Without a wired transition the half does
// not run.
void GameManager::Transition(void (GameManager::*half)()) {
  if (ScreenTransition* t = transition.get())
    t->PlayTransition([r = eng::Ref<GameManager>(this), half] {
      if (GameManager* gm = r.get()) (gm->*half)();
    });
}

// There is one slot, so a second hand-over asked for during the same question replaces the first.
// Update starts the one that is left.
void GameManager::AfterQuestion(void (GameManager::*half)()) {
  if (MessageBox* m = msgBox(); m && m->isOpen()) afterQuestion = half;
  else Transition(half);
}

void GameManager::PlayGame() { Transition(&GameManager::Show_BluePrint); }

void GameManager::PlayFree() { Transition(&GameManager::LoadFreePlay); }

void GameManager::LoadFreePlay() { eng::Engine::Get().LoadScene("FreePlay"); }

void GameManager::Show_BluePrint() {
  Active_Lobby(false);
  if (auto* p = panel_BluePrint.get()) p->Open();
}

void GameManager::Select_BlueScreen(int index) {
  if (auto* b = mng_Build.get()) b->Setting_Building(index);
  if (auto* p = panel_Mission.get()) p->Open();
}

// A half takes no arguments, so the index travels in curmissionIndex. StartMission reads it when
// the transition runs the half, and Show_Build reads it again once the mission is won.
void GameManager::Select_Mission(int index) {
  Transition(&GameManager::StartMission);
  curmissionIndex = index;
}

// The lists are switched off but not closed, so they still count as open panels. Update therefore
// filters by what is active, and Reselect and ShowLobby switch them on again.
void GameManager::StartMission() {
  CreateMission(curmissionIndex);
  if (auto* p = panel_BluePrint.get()) p->gameObject()->SetActive(false);
  if (auto* p = panel_Mission.get()) p->gameObject()->SetActive(false);
}

void GameManager::CreateMission(int index) {
  // A running mission is kept and the request dropped, so curmission has to be cleared before
  // another can start.
  if (curmission) return;
  if (index < 0 || index >= int(templates_mission.size())) return;
  eng::Object* clone = eng::Instantiate(templates_mission[std::size_t(index)]);
  // A template without a Mission on its root object leaves curmission null, and then nothing is
  // started.
  curmission = clone ? clone->GetComponent<Mission>() : nullptr;
  if (Mission* m = curmission.get())
    m->StartMission([r = eng::Ref<GameManager>(this)] {
      if (auto* self = r.get()) self->CompleteMission();
    });
}

void GameManager::CompleteMission() { Transition(&GameManager::Show_Build); }

// The reference is reset together with the Destroy, so from here on the other methods see no
// mission, whenever the object itself goes. FinishMission gets the index of the mission just
// played before the site is shown.
void GameManager::Show_Build() {
  if (Mission* m = curmission.get()) eng::Destroy(m->gameObject());
  curmission.reset();
  if (BuildManager* b = mng_Build.get()) {
    b->FinishMission(curmissionIndex);
    b->Show();
  }
}

void GameManager::EndMission() { AfterQuestion(&GameManager::Reselect); }

void GameManager::Reselect() {
  // A yes to "leave?" just before the hand-over went home under the same white: the
  // lobby stays, with no list over it.
  BuildManager* b = mng_Build.get();
  if (b && b->obj_Build && !b->obj_Build.get()->activeSelf()) return;
  if (b) b->Hide();
  if (auto* p = panel_BluePrint.get()) p->gameObject()->SetActive(true);
  if (auto* p = panel_Mission.get()) {
    p->gameObject()->SetActive(true);
    p->Open();
  }
}

void GameManager::ReturnLobby() { AfterQuestion(&GameManager::ShowLobby); }

void GameManager::ShowLobby() {
  // Undoes the silence of Rest, since Wake comes back to the lobby through here.
  if (BGM_Manager* bgm = BGM_Manager::Instance())
    if (eng::AudioSource* a = bgm->Audio()) a->setVolume(1);
  if (BuildManager* b = mng_Build.get()) {
    if (!b->sprite_builds.empty()) {
      const int i = eng::Random::Range(0, int(b->sprite_builds.size()));
      if (auto* s = spr_building.get()) s->sprite = b->sprite_builds[std::size_t(i)];
    }
    b->Hide();
  }
  // StartMission may have left the lists switched off yet open, so both are switched on first and
  // then closed.
  if (auto* p = panel_BluePrint.get()) p->gameObject()->SetActive(true);
  if (auto* p = panel_Mission.get()) p->gameObject()->SetActive(true);
  if (auto* p = panel_BluePrint.get()) p->Close();
  if (auto* p = panel_Mission.get()) p->Close();
  Active_Lobby(true);
  SettingMainPanel();
}

void GameManager::OnClick_GoToHome() {
  if (MessageBox* m = msgBox())
    m->AddMessage(LocalizationManager::Instance()->Get("UIText_ExitMission"), MessageBox::Type::YESorNO,
                  [r = eng::Ref<GameManager>(this)](bool yes) {
                    if (auto* self = r.get()) self->Resp_GoToHome(yes);
                  });
}

void GameManager::Resp_GoToHome(bool result) {
  if (result) Transition(&GameManager::GoToHome);
}

// Serves both a yes to the leave question and Wake, so there may be no mission to destroy.
// Clearing curmission lets CreateMission accept the next pick.
void GameManager::GoToHome() {
  if (Mission* m = curmission.get()) eng::Destroy(m->gameObject());
  curmission.reset();
  ShowLobby();
}

// The home control goes the opposite way to the lobby: opened when the lobby hides, closed when it
// shows. Update relies on this to tell the two apart.
void GameManager::Active_Lobby(bool active) {
  if (eng::CanvasGroup* c = canvas_main.get()) {
    if (active) c->Show();
    else c->Hide();
  }
  if (GoToMain* g = gotomain.get()) {
    if (active) g->Close();
    else g->Open();
  }
  if (eng::Object* o = obj_Lobby.get()) o->SetActive(active);
}

bool GameManager::OpenFinishedSite(int index) {
  BuildManager* b = mng_Build.get();
  // Checked before anything changes, so a false leaves the screen as it was. With three building
  // sprites the valid indices are 0 to 2.
  if (!b || index < 0 || index >= int(b->sprite_builds.size())) return false;
  Active_Lobby(false);
  b->Setting_Building(index);
  b->setBuildRatio(1);
  b->Show();
  return true;
}

void GameManager::SettingMainPanel() {
  // Only y is set to zero; x keeps the value it had.
  if (eng::RectTransform* rt = rt_mainpanel.get()) rt->offsetMin = {rt->offsetMin.x, 0};
}

bool GameManager::AtNaturalBreak() {
  if (curmission) return false;
  // A mission ends at its site: the rest waits until the building has grown and its
  // line has been said (and, once pressed, the ending has played).
  if (BuildManager* b = mng_Build.get(); b && b->showing()) return false;
  if (ScreenTransition* t = transition.get(); t && t->isRunning()) return false;
  if (MessageBox* m = msgBox(); m && m->isOpen()) return false;
  // Other open panels, such as the lists, do not hold the rest back, because Rest closes them.
  for (Panel* p : Panel::openPanels())
    if (dynamic_cast<Panel_ParentGate*>(p) || dynamic_cast<Panel_Grownups*>(p)) return false;
  return true;
}

void GameManager::Rest() {
  // The volume is lowered and the clip is not stopped, so ShowLobby brings the music back by
  // setting the volume alone.
  if (BGM_Manager* bgm = BGM_Manager::Instance())
    if (eng::AudioSource* a = bgm->Audio()) a->setVolume(0);
  for (Panel* p : Panel::openPanels()) p->Close();
}

void GameManager::Wake() { Transition(&GameManager::GoToHome); }

void GameManager::Rest_QuitApp(bool result) {
  if (result) eng::Application::Quit();
}

}  // namespace kr
