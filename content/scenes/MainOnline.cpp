// The main scene's online part: the version checker, the grown-ups' corner with its
// settings, its note and the two promotion panels (reached from the lobby's
// Btn_Grownups through the gate), and the grown-ups' gate itself, which lies over
// everything but the fade.
#include <string>

#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "game/localization/Localization_UIText.h"
#include "game/online/HarloApps.h"
#include "game/online/OrvexMoreApps.h"
#include "game/online/OrvexMoreAppsItem.h"
#include "game/online/VersionChecker.h"
#include "game/settings/PlayTimer.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/Panel.h"
#include "game/ui/PanelInner.h"
#include "game/ui/Panel_Grownups.h"
#include "game/ui/Panel_ParentGate.h"

namespace content {

namespace {
using namespace ui;
using eng::Color;
using eng::Ref;

const Color kInk = Color::Hex(0x3a2a1a);

// The text is created empty and its wording is left to a Localization_UIText on the same object,
// found by `key`. Labels given to AddText as literals, such as "OK" or "GET IT", get no such
// component.
eng::Text* KeyLabel(Object* o, const std::string& key, int size, Color c = kInk) {
  eng::Text* t = AddText(o, "", size, c);
  o->AddComponent<kr::Localization_UIText>()->key = key;
  return t;
}

// One entry of the more-apps list: the picture (hidden until it has arrived, over an
// empty frame), the caption, and the whole row as the button.
eng::Template MoreAppsItemTemplate() {
  // A template is a name and a builder that runs later on whatever root it is handed. The builder
  // captures nothing, so it does not depend on anything local to this function; the Ref for the
  // click is made inside, one for each row built.
  return {"OrvexMoreAppsItem", [](Object& root) {
            root.AddComponent<eng::RectTransform>()->SetAnchoredBox({0, 1}, {0, 0}, {600, 128}, {0, 1});
            auto* item = root.AddComponent<kr::OrvexMoreAppsItem>();
            Ref<kr::OrvexMoreAppsItem> ref(item);
            AddButton(&root, "ui/round_card", [ref] {
              if (auto* p = ref.get()) p->OnClick();
            });
            // The image looked up here is the one AddButton has just put on the root, so this must
            // come after that call. With its aspect kept, the card picture would not fill the wide
            // 600 by 128 row.
            root.GetComponent<eng::Image>()->preserveAspect = false;
            Object* frame = Box(&root, "Frame", {0, 0.5f}, {76, 0}, {112, 112});
            AddImage(frame, "ui/thumb_frame")->raycastTarget = false;
            // Same centre as the frame but 8 smaller, so 4 units of the frame show on each side of
            // the picture.
            Object* pic = Box(&root, "Thumbnail", {0, 0.5f}, {76, 0}, {104, 104});
            auto* thumb = pic->AddComponent<eng::RawImage>();
            thumb->raycastTarget = false;
            item->ri_thumbnail = thumb;
            pic->SetActive(false);
            item->txt_download = AddText(Box(&root, "Download", {0, 0.5f}, {370, 0}, {380, 90}), "GET IT", 44,
                                         Color::Hex(0x2f9e44));
          }};
}

// A row of volume steps for one channel, its picture at the left.
void AddVolumeRow(Object* board, const char* name, const std::string& icon, float y, kr::VolumeSteps::Channel channel,
                  eng::Ref<kr::VolumeSteps>& out) {
  AddImage(Box(board, std::string(name) + "_Icon", {0.5f, 0.5f}, {-505, y}, {96, 96}), icon)->raycastTarget = false;
  Object* row = Box(board, name, {0.5f, 0.5f}, {-285, y}, {360, 104});
  auto* steps = row->AddComponent<kr::VolumeSteps>();
  steps->channel = channel;
  steps->spr_on = eng::Resources::LoadSprite("ui/volume_step_on");
  steps->spr_off = eng::Resources::LoadSprite("ui/volume_step_off");
  Ref<kr::VolumeSteps> ref(steps);
  // The count comes from SettingInfo, but the spacing is laid out for four columns: -135, -45, 45
  // and 135, centred on the row, with outer edges at 177 inside its half width of 180. A fifth
  // would stand at 225, outside the row, so a change of count needs new numbers here.
  for (int i = 0; i < kr::SettingInfo::kVolumeSteps; ++i) {
    // The whole column is the control; the bar inside it grows with the step.
    Object* hit = Box(row, "Step_" + std::to_string(i + 1), {0.5f, 0.5f}, {-135.0f + 90.0f * float(i), 0}, {84, 104});
    // Steps are counted from 1 for the component, so the first column sends 1 and this row never
    // sends 0. The button's own image is made see-through but kept, since it is what takes the
    // touch over the whole column.
    AddButton(hit, "", [ref, i] {
      if (auto* p = ref.get()) p->OnClick_Step(i + 1);
    })->gameObject()->GetComponent<eng::Image>()->color = Color{1, 1, 1, 0};
    // Heights run 44, 64, 84, 104, the last as high as the column. Placing the centre at half the
    // height above the bottom edge makes all bars stand on one line: step 2 is 64 high, centred at
    // 32, so it spans 0 to 64.
    const float h = 44.0f + 20.0f * float(i);
    eng::Image* bar = AddImage(Box(hit, "Bar", {0.5f, 0}, {0, h * 0.5f}, {60, h}), "ui/volume_step_on");
    bar->raycastTarget = false;
    // Pushed in step order, so the bar at index i belongs to step i + 1.
    steps->img_steps.push_back(bar);
  }
  // The out parameter is a field of the corner panel, which is how the panel reaches this row
  // later.
  out = steps;
}
}  // namespace

// Builds the corner with its group off and hands each part to a field of Panel_Grownups as it is
// made; the panel has no other link to them from here. The lobby button added at the end is the
// way in.
void BuildGrownupsCorner(Object* canvas, Object* lobbyPanel) {
  eng::Engine::Get().CreateObject("VersionChecker")->AddComponent<kr::VersionChecker>();
  const eng::cloud::CloudConfig& cfg = eng::cloud::Config();

  Object* cornerObj = Stretch(canvas, "Panel_Grownups");
  AddGroup(cornerObj, false);
  auto* corner = cornerObj->AddComponent<kr::Panel_Grownups>();
  AddImage(Stretch(cornerObj, "Shade"), "ui/white", Color{0.1f, 0.12f, 0.2f, 0.55f});

  // One sheet: the grown-ups' settings on top, the promotion under them.
  Object* sheet = Stretch(cornerObj, "Sheet");
  auto* sheetScroll = sheet->AddComponent<eng::ScrollRect>();
  // The pivot is at the top edge, so a change of height lengthens the page downwards and leaves
  // the settings where they are. At first it is only as high as the settings part; the promotion
  // is placed below that.
  Object* page = Box(sheet, "Page", {0.5f, 1}, {0, 0}, {1280, corner->settingsHeight}, {0.5f, 1});
  sheetScroll->content = page->GetComponent<eng::RectTransform>();
  corner->rt_sheet = sheetScroll->content;
  corner->sr_sheet = sheetScroll;

  // Centred at -350 and 660 high, the board spans -20 to -680 from the page's top, so
  // settingsHeight has to be at least 680 to hold it.
  Object* board = Box(page, "Board", {0.5f, 1}, {0, -350}, {1180, 660});
  AddImage(board, "ui/panel_list");
  AddVolumeRow(board, "Volume_Music", "ui/toggle_music_on", 200, kr::VolumeSteps::Channel::Music, corner->volume_music);
  AddVolumeRow(board, "Volume_Sound", "ui/toggle_sound_on", 88, kr::VolumeSteps::Channel::Effects,
               corner->volume_effects);
  // The play timer: off, 10, 20 or 30 minutes, by the sleepy moon.
  AddImage(Box(board, "PlayTimer_Icon", {0.5f, 0.5f}, {-517, -22}, {72, 72}), "icons/moon")->raycastTarget = false;
  Object* timerObj = Box(board, "PlayTimer", {0.5f, 0.5f}, {-262, -22}, {420, 84});
  auto* timer = timerObj->AddComponent<kr::PlayTimerChoice>();
  Ref<kr::PlayTimerChoice> timerRef(timer);
  const char* const timerKeys[] = {"UIText_Timer_Off", "UIText_Timer_10", "UIText_Timer_20", "UIText_Timer_30"};
  // Index i ties together the minutes in kChoices, the label in timerKeys and the mark in
  // obj_chosen, so all must keep one order. The click passes the index, not the minutes. The
  // choices stand at -156, -52, 52 and 156.
  for (int i = 0; i < 4; ++i) {
    Object* choice = Box(timerObj, std::string("Timer_") + std::to_string(kr::PlayTimer::kChoices[std::size_t(i)]),
                         {0.5f, 0.5f}, {-156.0f + 104.0f * float(i), 0}, {96, 80});
    AddButton(choice, "ui/round_card", [timerRef, i] {
      if (auto* t = timerRef.get()) t->OnClick_Choice(i);
    })->gameObject()->GetComponent<eng::Image>()->preserveAspect = false;
    // The mark is made before the label so that the label is drawn over its tint, and it takes no
    // touches, which leaves them to the button beneath.
    Object* chosen = Stretch(choice, "Chosen");
    AddImage(chosen, "ui/round_card", Color::Hex(0x8fe07a, 0.6f))->raycastTarget = false;
    AddImage(Box(chosen, "Tick", {1, 1}, {-8, -8}, {40, 40}), "ui/badge_done")->raycastTarget = false;
    chosen->SetActive(false);
    timer->obj_chosen.push_back(chosen);
    KeyLabel(Box(choice, "Label", {0.5f, 0.5f}, {0, -2}, {90, 60}), timerKeys[i], 28);
  }
  corner->timer = timer;

  Object* langObj = Box(board, "Language", {0.5f, 0.5f}, {-285, -192}, {520, 230});
  // Unlike the popup's language page, this group starts on, because the rows show whenever the
  // corner itself does.
  AddGroup(langObj, true);
  auto* language = langObj->AddComponent<kr::PInner_Language>();
  // Shares the popup's row builder at a smaller size. Three languages stand at 74, 0 and -74; five
  // would be 37 apart, each row 33 high with text at 17, still inside the 230 of the box.
  AddLanguageRows(language, {0, 0}, {500, 66}, 74, 34);
  corner->language = language;

  // What the game keeps and sends, in lines a parent reads at a glance.
  Object* note = Box(board, "Privacy", {0.5f, 0.5f}, {290, -25}, {520, 540});
  AddImage(note, "ui/round_card")->raycastTarget = false;
  note->GetComponent<eng::Image>()->preserveAspect = false;
  KeyLabel(Box(note, "Title", {0.5f, 1}, {0, -56}, {460, 60}), "UIText_Privacy_Title", 34, Color::Hex(0x4a6378));
  // The lines start at -150, -254, -358 and -462, each 96 high, so the last ends at -510 within
  // the note's 540.
  for (int i = 0; i < 4; ++i) {
    Object* line = Box(note, "Line_" + std::to_string(i + 1), {0.5f, 1}, {0, -150.0f - 104.0f * float(i)}, {440, 96});
    KeyLabel(line, "UIText_Privacy_" + std::to_string(i + 1), 28)->alignment = eng::TextAlign::MiddleLeft;
  }

  // The promotion, under the settings, once the list has entries.
  Object* promo = Box(page, "Promotion", {0.5f, 1}, {0, -corner->settingsHeight - 340}, {1180, 660});
  corner->cg_promotion = AddGroup(promo, false);
  AddImage(promo, "ui/panel_list");

  // The more-apps list, on the left.
  Object* moreObj = Box(promo, "OrvexMoreApps", {0.5f, 0.5f}, {-230, -10}, {680, 600});
  AddGroup(moreObj, true);
  auto* more = moreObj->AddComponent<kr::OrvexMoreApps>();
  more->AppId_Android = cfg.promotion.app_id;
  more->txt_title = AddText(Box(moreObj, "Title", {0.5f, 1}, {0, -92}, {600, 56}), "More Apps", 40, kInk);
  Object* view = Box(moreObj, "Scroll View", {0.5f, 0.5f}, {0, -52}, {620, 436});
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  // The height starts at 0 and is set by the size fitter from what the layout group needs. Before
  // padding, three rows of 128 with gaps of 10 need 404 and fit the view's 436; four need 542 and
  // scroll.
  Object* content = Box(view, "Content", {0.5f, 1}, {0, 0}, {620, 0}, {0.5f, 1});
  auto* lg = content->AddComponent<eng::VerticalLayoutGroup>();
  lg->spacing = 10;
  lg->padding = {10, 10, 6, 6};
  lg->childAlignment = eng::ChildAlignment::UpperCenter;
  auto* csf = content->AddComponent<eng::ContentSizeFitter>();
  csf->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content->GetComponent<eng::RectTransform>();
  more->sr_list = scroll;
  more->lg_contentparent = lg;
  more->csf_contentparent = csf;
  more->template_item = MoreAppsItemTemplate();
  // The corner holds the same transform that the list scrolls and fills, so if Content is ever
  // replaced, both must be given the new one.
  corner->rt_entries = scroll->content;

  // The publisher's store card, on the right.
  Object* harloObj = Box(promo, "HarloApps", {0.5f, 0.5f}, {360, -10}, {420, 560});
  auto* harlo = harloObj->AddComponent<kr::HarloApps>();
  harlo->canvasgroup = AddGroup(harloObj, true);
  AddImage(harloObj, "ui/round_card")->raycastTarget = false;
  KeyLabel(Box(harloObj, "Title", {0.5f, 1}, {0, -60}, {380, 80}), "UIText_MoreApps", 44);
  AddImage(Box(harloObj, "Icon", {0.5f, 0.5f}, {0, 40}, {200, 200}), "icons/store")->raycastTarget = false;
  Object* btnObj = Box(harloObj, "HarloApps_Btn", {0.5f, 0}, {0, 100}, {360, 110});
  auto* btn = btnObj->AddComponent<kr::HarloApps_Btn>();
  btn->url_android = cfg.promotionStoreUrl;
  Ref<kr::HarloApps_Btn> btnRef(btn);
  AddButton(btnObj, "", [btnRef] {
    if (auto* p = btnRef.get()) p->OnClick();
  });
  btnObj->GetComponent<eng::Image>()->color = Color{1, 1, 1, 0};
  // The first letter picks the picture: "KOREAN" takes the Korean one and any other name the
  // English one, so a third language needs its own case here.
  for (const char* lang : {"KOREAN", "ENGLISH"}) {
    Object* img = Stretch(btnObj, std::string("Img_Download_") + lang);
    AddImage(img, std::string("ui/download_") + (lang[0] == 'K' ? "korean" : "english"))->raycastTarget = false;
    img->GetComponent<eng::Image>()->preserveAspect = true;
  }

  Ref<kr::Panel_Grownups> cornerRef(corner);
  AddButton(Box(cornerObj, "Btn_Close", {1, 1}, {-100, -90}, {128, 128}), "ui/btn_close", [cornerRef] {
    if (auto* p = cornerRef.get()) p->Close();
  });

  // The lobby's way in: a quiet control in the top-left corner, behind the gate.
  Ref<kr::OrvexMoreApps> moreRef(more);
  Ref<kr::HarloApps> harloRef(harlo);
  Object* open = Box(lobbyPanel, "Btn_Grownups", {0, 1}, {96, -96}, {130, 130});
  AddButton(open, "ui/btn_grownups", [cornerRef, moreRef, harloRef] {
    // Looked up at the press rather than captured, because the gate is built by a separate call
    // that may come after this one. With no gate the press does nothing, so this button cannot
    // open the corner unasked.
    auto* gate = eng::Engine::Get().FindObjectOfType<kr::Panel_ParentGate>(true);
    if (!gate) return;
    // The opening is handed to the gate as a callback that may run well after the press, so it
    // carries its own copies of the Refs and tests each one. The panel, the list and the store
    // card are opened separately; one that is gone does not stop the others.
    gate->Ask([cornerRef, moreRef, harloRef] {
      if (auto* p = cornerRef.get()) p->Open();
      if (auto* p = moreRef.get()) p->Open();
      if (auto* p = harloRef.get()) p->Open();
    });
  });
}

// Later children of a canvas are drawn over earlier ones, so call this after the panels the gate
// must cover and before the fade, as free play does.
void BuildParentGate(Object* canvas) {
  Object* gateObj = Stretch(canvas, "Panel_ParentGate");
  AddGroup(gateObj, false);
  auto* gate = gateObj->AddComponent<kr::Panel_ParentGate>();
  Ref<kr::Panel_ParentGate> ref(gate);
  AddImage(Stretch(gateObj, "Shade"), "ui/white", Color{0.05f, 0.05f, 0.1f, 0.6f});
  AddImage(Box(gateObj, "Board", {0.5f, 0.5f}, {0, 0}, {1120, 660}), "ui/panel_message");
  KeyLabel(Box(gateObj, "Title", {0.5f, 0.5f}, {-250, 230}, {520, 80}), "UIText_ParentGate_Title", 44,
           Color::Hex(0x4a6378));
  gate->txt_question = AddText(Box(gateObj, "Question", {0.5f, 0.5f}, {-250, 70}, {520, 200}), "", 48, kInk);
  AddImage(Box(gateObj, "AnswerField", {0.5f, 0.5f}, {-250, -140}, {300, 120}), "ui/round_card")->raycastTarget =
      false;
  gate->txt_answer = AddText(Box(gateObj, "Answer", {0.5f, 0.5f}, {-250, -140}, {280, 110}), "?", 80, kInk);

  // The pad: 1 to 9, then delete, 0 and OK; every key as big as a thumb.
  const Vec2 key{128, 118};
  // Centre of the top-left key and the steps between keys. With keys of 128 by 118, both steps
  // leave a gap of 14. Columns fall at 150, 292 and 434, rows at 200, 68, -64 and -196.
  const float x0 = 150, y0 = 200, dx = 142, dy = 132;
  auto place = [&](const std::string& name, int col, int row, const std::string& label, Color c,
                   std::function<void()> fn) {
    Object* k = Box(gateObj, name, {0.5f, 0.5f}, {x0 + dx * float(col), y0 - dy * float(row)}, key);
    AddButton(k, "ui/round_card", std::move(fn))->gameObject()->GetComponent<eng::Image>()->preserveAspect = false;
    AddText(Stretch(k, "Label"), label, 64, c);
  };
  // Counting from d - 1 fills the rows left to right: 5 gives column 1, row 1, at (292, 68). The
  // handler copies d, since the loop's own variable moves on.
  for (int d = 1; d <= 9; ++d)
    place("Key_" + std::to_string(d), (d - 1) % 3, (d - 1) / 3, std::to_string(d), kInk, [ref, d] {
      if (auto* p = ref.get()) p->OnClick_Digit(d);
    });
  place("Key_Delete", 0, 3, "<", Color::Hex(0xc0392b), [ref] {
    if (auto* p = ref.get()) p->OnClick_Delete();
  });
  // Placed by hand because the loop's formula does not suit 0: it would give column -1 in the top
  // row.
  place("Key_0", 1, 3, "0", kInk, [ref] {
    if (auto* p = ref.get()) p->OnClick_Digit(0);
  });
  place("Key_OK", 2, 3, "OK", Color::Hex(0x2f9e44), [ref] {
    if (auto* p = ref.get()) p->OnClick_OK();
  });
  AddButton(Box(gateObj, "Btn_Close", {0.5f, 0.5f}, {500, 270}, {110, 110}), "ui/btn_close", [ref] {
    if (auto* p = ref.get()) p->Close();
  });
}

}  // namespace content
