// The main scene "Main": the lobby, the lists, the building site, the home group,
// the message box and the white fade, wired to the flow controller.
#include <string>

#include "content/missions/MissionCatalogue.h"
#include "content/scenes/Scenes.h"
#include "content/templates/MissionTemplates.h"
#include "content/ui/UiBuild.h"
#include "engine/tween/Tween.h"
#include "game/building/BuildManager.h"
#include "game/building/SiteBounds.h"
#include "game/flow/GameManager.h"
#include "game/flow/Lists.h"
#include "game/localization/Localization_UIText.h"
#include "game/ui/DialogueBox.h"
#include "game/ui/FriendPortrait.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel_PopupInfo.h"
#include "game/ui/Panel_Rest.h"

namespace content {

namespace {
using namespace ui;
using eng::Color;
using eng::Ref;

// The card row below is laid out for this count: x = -360 + 360 * i puts three 330-wide cards at
// -360, 0 and 360, centred with gaps of 30. Another count needs new offsets.
constexpr int kMissionItems = 3;

// A label that shows the text of `key` in the current language.
eng::Text* AddLabel(Object* o, const std::string& key, int size, Color c = Color::Hex(0x3a2a1a)) {
  // The text starts empty because the component added next carries the key; a literal here would
  // be one language's words.
  eng::Text* t = AddText(o, "", size, c);
  o->AddComponent<kr::Localization_UIText>()->key = key;
  return t;
}

// `ppu` is picture pixels per world unit, so a smaller value draws larger: 80 pixels span 1 unit
// at 80 but 0.8 at the default 100.
eng::SpriteRenderer* AddSprite(eng::Object* o, const std::string& path, eng::Vec2 pivot, int order, float ppu = 100) {
  auto* sr = o->AddComponent<eng::SpriteRenderer>();
  sr->sprite = eng::Resources::LoadSprite(path, pivot, ppu);
  sr->sortingOrder = order;
  return sr;
}

// A board control: an image button that shrinks while pressed, its click bound here.
eng::Button* Control(Object* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos,
                     Vec2 size, std::function<void()> onClick) {
  // The click runs long after the scene is built, so handlers capture by value and never refer to
  // the builder's locals.
  Object* o = Box(parent, name, anchor, pos, size);
  return AddButton(o, sprite, std::move(onClick));
}
}  // namespace

// Builds the scene in dependency order: the flow controller first, since nearly everything is
// wired to it, then the site, whose manager the finish control needs, then the canvas. On the
// canvas, later children lie above earlier ones, so moving a block also changes what covers what.
void BuildMain(eng::Engine& e) {
  eng::Object* cam = e.CreateObject("Main Camera");
  // This is half the view's height, so the view spans y -5 to 5. The site's lid, centred at 6 and
  // 2 high, starts right at that upper edge.
  cam->AddComponent<eng::Camera>()->orthographicSize = 5;

  eng::Object* gmObj = e.CreateObject("GameManager");
  auto* gm = gmObj->AddComponent<kr::GameManager>();
  // Handlers copy this handle and test it on each call, so a click or callback arriving after the
  // manager is gone does nothing.
  Ref<kr::GameManager> gmRef(gm);

  // --- world: the lobby's scenery and the building site (MainSite.cpp) --------------------
  eng::Object* lobby = e.CreateObject("Lobby");
  // Picture, scale and offset match SiteBackground in MainSite.cpp, so the scenery does not jump
  // between lobby and site. Change both together.
  AddSprite(e.CreateObject("Background", lobby), "lobby/background", {0.5f, 0.5f}, -10, 80)
      ->gameObject()->transform().setLocalPosition({0, 1.5f});
  eng::Object* lobbyBuilding = e.CreateObject("LobbyBuilding", lobby);
  lobbyBuilding->transform().setLocalPosition({-4.0f, -1.9f});
  lobbyBuilding->transform().setLocalScale(0.85f);
  // The bottom-centre pivot stands the building on y = -1.9 whatever its picture's height. The
  // manager keeps the renderer, so the sprite given here is just the first one.
  gm->spr_building = AddSprite(lobbyBuilding, BuildingPath(1), {0.5f, 0.0f}, 0);
  gm->obj_Lobby = lobby;

  // The site comes back inactive, so only the lobby's scenery shows at first.
  kr::BuildManager* build = BuildSite(e, cam->GetComponent<eng::Camera>());
  gm->mng_Build = build;
  // The site knows nothing of the flow: it reports through two callbacks. An unfinished building
  // ends the mission, while a finished ending returns to the lobby.
  build->onUnfinished = [gmRef] {
    if (kr::GameManager* g = gmRef.get()) g->EndMission();
  };
  build->onEnded = [gmRef] {
    if (kr::GameManager* g = gmRef.get()) g->ReturnLobby();
  };

  // --- interface ----------------------------------------------------------------------------
  eng::Object* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<eng::RectTransform>();
  canvas->AddComponent<eng::Canvas>();

  // Lobby controls.
  Object* mainPanel = Stretch(canvas, "MainPanel", {0, 40});
  // The lobby's group is the one created with true; the lists, home, finish, bubble and message
  // groups get false, so the scene opens on the lobby.
  gm->canvas_main = AddGroup(mainPanel, true);
  gm->rt_mainpanel = mainPanel->GetComponent<eng::RectTransform>();
  Object* title = Box(mainPanel, "Title", {0.5f, 1}, {0, -80}, {760, 120});
  AddLabel(title, "UIText_Title", 96, Color::Hex(0xff7a1a));
  title->AddComponent<eng::Shadow>()->effectColor = Color::Hex(0x3a2a1a, 0.9f);
  // The four friends along the bottom edge, each saying hello when tapped.
  const char* const friends[] = {"Kopu", "Zeli", "Tiko", "Rumo"};
  for (int i = 0; i < 4; ++i) {
    // Centres fall at 105, 255, 405 and 555; with 140-wide portraits that leaves 10 between
    // neighbours.
    Object* p = Box(mainPanel, std::string("Portrait_") + friends[i], {0, 0}, {105.0f + 150.0f * i, 70}, {140, 140});
    auto* portrait = p->AddComponent<kr::FriendPortrait>();
    // The loop index is cast straight to the enum, so the order of `friends` must follow the order
    // of Character.
    portrait->character = kr::DialogueBox::Character(i);
    Ref<kr::FriendPortrait> ref(portrait);
    AddButton(p, std::string("portraits/") + friends[i], [ref] {
      if (auto* f = ref.get()) f->OnClick();
    });
  }
  Control(mainPanel, "Btn_Play", "ui/btn_play", {0.5f, 0.5f}, {260, -60}, {280, 280}, [gmRef] {
    if (auto* gm = gmRef.get()) gm->PlayGame();
  });
  // Free play: the sandbox with a spade, right of the play control.
  Control(mainPanel, "Btn_FreePlay", "ui/btn_freeplay", {1, 0.5f}, {-120, -40}, {190, 190}, [gmRef] {
    if (auto* gm = gmRef.get()) gm->PlayFree();
  });

  // Lists.
  Object* bpObj = Stretch(canvas, "Panel_BlueprintList");
  AddGroup(bpObj, false);
  auto* bp = bpObj->AddComponent<kr::Panel_BlueprintList>();
  AddImage(Box(bpObj, "Board", {0.5f, 0.5f}, {0, -40}, {960, 560}), "ui/panel_list");
  Object* intro = Box(bpObj, "Introduce", {0.5f, 0.5f}, {0, 100}, {800, 80});
  bp->txt_introduce = AddLabel(intro, "UIText_Blueprint_Introduce", 44);
  bp->col_introduce = Color::Hex(0x3a2a1a);
  for (int i = 0; i < kBlueprints; ++i) {
    Object* item = Box(bpObj, "Item_Blueprint_" + std::to_string(i), {0.5f, 0.5f}, {-330.0f + 220.0f * i, -90},
                       {200, 260});
    AddButton(item, "ui/round_card");
    // AddButton has to come first, as it supplies the Image fetched here. The card is then
    // stretched to fill its 200 by 260 box.
    item->GetComponent<eng::Image>()->preserveAspect = false;
    auto* ib = item->AddComponent<kr::Item_Blueprint>();
    // The same index picks the picture and the place in item_Blueprints, so card, building and
    // list position stay in step.
    ib->index = i;
    AddImage(Box(item, "Picture", {0.5f, 0.5f}, {0, 0}, {170, 230}), BuildingPath(i))->preserveAspect = true;
    // The picture covers most of the card; as a touch target it would take the taps meant for the
    // button beneath.
    item->Find("Picture")->GetComponent<eng::Image>()->raycastTarget = false;
    Object* done = Box(item, "Completed", {1, 1}, {-22, -22}, {84, 84});
    AddImage(done, "ui/badge_done")->raycastTarget = false;
    done->SetActive(false);
    ib->obj_completed = done;
    bp->item_Blueprints.push_back(ib);
  }
  gm->panel_BluePrint = bp;

  Object* msObj = Stretch(canvas, "Panel_MisstionList");
  AddGroup(msObj, false);
  auto* ms = msObj->AddComponent<kr::Panel_MisstionList>();
  AddImage(Stretch(msObj, "Shade"), "ui/white", Color{0.1f, 0.1f, 0.2f, 0.35f});
  AddImage(Box(msObj, "Board", {0.5f, 0.5f}, {0, -40}, {1160, 560}), "ui/panel_list");
  for (int i = 0; i < kMissionItems; ++i) {
    Object* item = Box(msObj, "Item_Mission_" + std::to_string(i), {0.5f, 0.5f}, {-360.0f + 360.0f * i, -30},
                       {330, 250});
    AddButton(item, "ui/round_card")->gameObject()->GetComponent<eng::Image>()->preserveAspect = false;
    auto* im = item->AddComponent<kr::Item_Mission>();
    Object* pic = Box(item, "Picture", {0.5f, 0.5f}, {0, 0}, {300, 225});
    auto* picture = AddImage(pic, "missions/Mission_0");
    picture->raycastTarget = false;
    im->img_mission = picture;
    Object* done = Box(item, "Finished", {1, 1}, {-24, -24}, {84, 84});
    AddImage(done, "ui/badge_done")->raycastTarget = false;
    done->SetActive(false);
    im->obj_finished = done;
    // Each card holds the pictures of the whole catalogue, in catalogue order, so any card can
    // show any mission; Mission_0 above is only the first picture.
    for (const MissionEntry& m : MissionCatalogue()) im->spr_missions.push_back(eng::Resources::LoadSprite(m.picture));
    im->audio_pop = eng::Resources::LoadAudioClip("AudioFiles/fx/pop");
    auto* pop = item->AddComponent<eng::TweenAnimation>();
    pop->kind = eng::TweenAnimation::Kind::Scale;
    pop->from = {0, 0};
    pop->to = {1, 1};
    pop->duration = 0.4f;
    // The cards pop in one after another: they start at 0, 0.15 and 0.3 s, and the last is full
    // size at 0.7 s.
    pop->delay = 0.15f * float(i);
    ms->item_missions.push_back(im);
  }
  // Under the cards: the chosen building and a star for each mission finished for it.
  Object* progress = Box(msObj, "Progress", {0.5f, 0.5f}, {0, -232}, {600, 110});
  Object* building = Box(progress, "Building", {0.5f, 0.5f}, {-200, 0}, {110, 110});
  ms->img_building = AddImage(building, BuildingPath(0));
  ms->img_building.get()->preserveAspect = true;
  ms->img_building.get()->raycastTarget = false;
  // Filled in blueprint order, so a blueprint's index also finds its picture here.
  for (int i = 0; i < kBlueprints; ++i) ms->spr_buildings.push_back(eng::Resources::LoadSprite(BuildingPath(i)));
  ms->spr_progressOn = eng::Resources::LoadSprite("icons/star");
  ms->spr_progressOff = eng::Resources::LoadSprite("icons/star_empty");
  // Stars sit at -60, 50, 160 and so on, 14 apart. A fourth, at 270 and 96 wide, would reach 318,
  // past the 600-wide box's edge at 300.
  for (int i = 0; i < kr::BuildManager::kMissionsPerBuilding; ++i) {
    Object* star = Box(progress, "Star_" + std::to_string(i), {0.5f, 0.5f}, {-60.0f + 110.0f * float(i), 0}, {96, 96});
    eng::Image* img = AddImage(star, "icons/star_empty");
    img->raycastTarget = false;
    ms->img_progress.push_back(img);
  }
  gm->panel_Mission = ms;

  // Home group.
  Object* home = Stretch(canvas, "GoToMain");
  AddGroup(home, false);
  gm->gotomain = home->AddComponent<kr::GoToMain>();
  Control(home, "Btn_Home", "ui/btn_home", {0, 1}, {96, -96}, {150, 150}, [gmRef] {
    if (auto* gm = gmRef.get()) gm->OnClick_GoToHome();
  });

  // The finish control of a complete building.
  Object* buildUi = Stretch(canvas, "BuildUI");
  build->canvasGroup = AddGroup(buildUi, false);
  Ref<kr::BuildManager> buildRef(build);
  eng::Button* finish = Control(buildUi, "Btn_BuildEnd", "ui/btn_finish", {1, 0}, {-160, 160}, {240, 240}, [buildRef] {
    if (auto* build = buildRef.get()) build->OnClick_BuildEnd();
  });
  // The site was built before the canvas existed, so its bounds learn only here which control the
  // toys must keep clear of.
  if (auto* bounds = build->GetComponent<kr::SiteBounds>())
    bounds->keepClearOf = finish->GetComponent<eng::RectTransform>();

  // The popup with its settings and language pages.
  Ref<kr::Panel_PopupInfo> popRef(BuildPopup(canvas));
  Control(mainPanel, "Btn_Setting", "ui/btn_setting", {1, 1}, {-96, -96}, {150, 150}, [popRef] {
    if (auto* pop = popRef.get()) pop->Open_Setting();
  });
  Control(mainPanel, "Btn_Language", "ui/btn_language", {1, 1}, {-266, -96}, {150, 150}, [popRef] {
    if (auto* pop = popRef.get()) pop->Open_Language();
  });

  BuildKeepsakes(canvas, mainPanel);
  BuildGrownupsCorner(canvas, mainPanel);

  // The vehicles' speech bubble, over the play but under questions.
  Object* dbObj = Box(canvas, "DialogueBox", {0, 1}, {190, -16}, {720, 230}, {0, 1});
  AddGroup(dbObj, false);
  auto* db = dbObj->AddComponent<kr::DialogueBox>();
  AddImage(dbObj, "ui/bubble");
  dbObj->GetComponent<eng::Image>()->raycastTarget = false;
  // Sprites are stored in the same order as the lobby's `friends`, with "End" fifth; reordering
  // one list alone would pair a character with the wrong face.
  for (const char* who : {"Kopu", "Zeli", "Tiko", "Rumo", "End"})
    db->sprites_dialogue.push_back(eng::Resources::LoadSprite(std::string("portraits/") + who));
  auto* portrait = AddImage(Box(dbObj, "Portrait", {0, 0.5f}, {125, 8}, {170, 170}), "portraits/Kopu");
  portrait->preserveAspect = true;
  db->img_dialogue = portrait;
  // The text spans x 220 to 690, starting 10 after the portrait's right edge at 210 and ending 30
  // short of the bubble's edge.
  db->txt_msg = AddText(Box(dbObj, "Text", {0, 0.5f}, {455, 8}, {470, 170}), "", 40, Color::Hex(0x3a2a1a),
                        eng::TextAlign::MiddleLeft);
  db->ac_show = eng::Resources::LoadAudioClip("AudioFiles/fx/dialogue_pop");

  // Message box.
  Object* mbObj = Stretch(canvas, "MessageBox");
  AddGroup(mbObj, false);
  auto* mb = mbObj->AddComponent<kr::MessageBox>();
  AddImage(Stretch(mbObj, "Shade"), "ui/white", Color{0, 0, 0, 0.45f});
  AddImage(Box(mbObj, "Board", {0.5f, 0.5f}, {0, 0}, {860, 420}), "ui/panel_message");
  mb->txt_msg = AddText(Box(mbObj, "Text", {0.5f, 0.5f}, {0, 60}, {740, 200}), "", 46);
  Ref<kr::MessageBox> mbRef(mb);
  Object* yesNo = Box(mbObj, "YesNo", {0.5f, 0.5f}, {0, -110}, {600, 170});
  Control(yesNo, "Btn_Yes", "ui/btn_yes", {0.5f, 0.5f}, {-150, 0}, {200, 160}, [mbRef] {
    if (auto* mb = mbRef.get()) mb->OnClick_Yes();
  });
  Control(yesNo, "Btn_No", "ui/btn_no", {0.5f, 0.5f}, {150, 0}, {200, 160}, [mbRef] {
    if (auto* mb = mbRef.get()) mb->OnClick_No();
  });
  // This group sits on the same spot as YesNo, so only one of the two can be shown at a time.
  Object* ok = Box(mbObj, "OK", {0.5f, 0.5f}, {0, -110}, {600, 170});
  Control(ok, "Btn_OK", "ui/btn_ok", {0.5f, 0.5f}, {0, 0}, {200, 160}, [mbRef] {
    if (auto* mb = mbRef.get()) mb->OnClick_OK();
  });
  // Order matters to whoever indexes this: 0 is the yes/no pair, 1 the single OK.
  mb->btngroups = {yesNo, ok};

  kr::Panel_Rest* rest = BuildRestScreen(canvas);
  // With the manager gone this answers false, so no break is reported.
  rest->atBreak = [gmRef] { return gmRef && gmRef.get()->AtNaturalBreak(); };
  rest->onRest = [gmRef] {
    if (auto* gm = gmRef.get()) gm->Rest();
  };
  rest->onWake = [gmRef] {
    if (auto* gm = gmRef.get()) gm->Wake();
  };
  gm->panel_rest = rest;

  BuildParentGate(canvas);

  // The white fade, above everything; it lets touches through while transparent.
  Object* fade = Stretch(canvas, "ScreenTransition");
  auto* white = AddImage(fade, "ui/white", Color{1, 1, 1, 0});
  // The fade covers the whole canvas and starts at alpha 0; without this the unseen image would
  // swallow every tap below it.
  white->raycastWhenTransparent = false;
  auto* tr = fade->AddComponent<kr::ScreenTransition>();
  tr->img_white = white;
  gm->transition = tr;

  gm->templates_mission = MissionTemplates();
}

}  // namespace content
