// The lobby's popup: a board tinted per page, a title with a coloured shadow, the
// settings page (music and sound switches), the language page (three choices, one on)
// and a close control. Every switch is a whole card, so a small finger cannot miss it.
#include <string>

#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "game/localization/CSVDatas_Localization.h"
#include "game/localization/Localization_UIText.h"
#include "game/ui/ButtonFX.h"
#include "game/ui/PanelInner.h"
#include "game/ui/Panel_PopupInfo.h"

namespace content {

namespace {
using namespace ui;
using eng::Color;

const Color kInk = Color::Hex(0x3a2a1a);
const char* const kClick = "AudioFiles/fx/click";

eng::Text* AddKeyLabel(Object* o, const std::string& key, int size) {
  eng::Text* t = AddText(o, "", size, kInk);
  o->AddComponent<kr::Localization_UIText>()->key = key;
  return t;
}

// A page over the board, hidden until the popup shows it.
template <class Page>
Page* AddPage(Object* popup, const std::string& name) {
  Object* o = Stretch(popup, name);
  AddGroup(o, false);
  return o->AddComponent<Page>();
}

// A card that is one big switch: its picture (or knob) changes with the value, the
// label says what it switches for the parent. A `chosen` tint, if given, lies over
// the card while the switch is on.
struct CardLook {
  Vec2 size;
  std::string spriteOn, spriteOff;
  Vec2 iconPos, iconSize;
  Vec2 labelPos, labelSize;
  int fontSize;
  eng::TextAlign align = eng::TextAlign::MiddleCenter;
  Color chosen{0, 0, 0, 0};
};

eng::Toggle* AddCardToggle(Object* page, const std::string& name, Vec2 pos, const CardLook& look,
                           const std::string& labelKey) {
  Object* card = Box(page, name, {0.5f, 0.5f}, pos, look.size);
  AddImage(card, "ui/round_card");
  auto* toggle = card->AddComponent<eng::Toggle>();
  card->AddComponent<kr::ButtonFX>()->audioclip = eng::Resources::LoadAudioClip(kClick);
  if (look.chosen.a > 0) {
    eng::Image* tint = AddImage(Stretch(card, "Chosen"), "ui/round_card", look.chosen);
    tint->raycastTarget = false;
    toggle->graphic = tint;
  }
  Object* icon = Box(card, "Icon", {0.5f, 0.5f}, look.iconPos, look.iconSize);
  eng::Image* img = AddImage(icon, look.spriteOn);
  img->preserveAspect = true;
  img->raycastTarget = false;
  toggle->targetImage = img;
  toggle->spriteOn = eng::Resources::LoadSprite(look.spriteOn);
  toggle->spriteOff = eng::Resources::LoadSprite(look.spriteOff);
  AddKeyLabel(Box(card, "Label", {0.5f, 0.5f}, look.labelPos, look.labelSize), labelKey, look.fontSize)->alignment =
      look.align;
  return toggle;
}
}  // namespace

void AddLanguageRows(kr::PInner_Language* page, Vec2 centre, Vec2 rowSize, float step, int fontSize) {
  // In the text table's column order, the knob at the left. Each language is written
  // in itself ("UIText_Language_<Name>"), so a parent finds theirs whatever the screen
  // shows now; three rows leave room for the longest name at full size, more rows
  // share the same height between them, each drawn smaller.
  Object* lp = page->gameObject();
  auto* group = lp->AddComponent<eng::ToggleGroup>();
  const auto& languages = kr::CSVDatas_Localization::Languages();
  const float pitch = languages.size() <= 3 ? step : 2 * step / float(languages.size() - 1), k = pitch / step;
  const float knob = rowSize.y * 0.83f;  // the knob's size in a full-size row
  const CardLook row{{rowSize.x, rowSize.y * k}, "ui/toggle_check_on", "ui/toggle_check_off",
                     {-rowSize.x * 0.5f + knob * 0.72f, 0}, {knob * k, knob * k}, {knob * 0.62f, 0},
                     {rowSize.x - knob * 1.86f, knob * k}, int(float(fontSize) * k), eng::TextAlign::MiddleLeft,
                     Color::Hex(0x8fe07a, 0.55f)};
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const std::string& name = languages[i];
    eng::Toggle* t = AddCardToggle(lp, "Toggle_" + name, {centre.x, centre.y + step - pitch * float(i)}, row,
                                   "UIText_Language_" + name);
    t->SetGroup(group);
    const eng::LanguageCode code = eng::LanguageFromIsoCode(name);
    if (code == eng::LanguageCode::Korean) page->toggle_korean = t;
    else if (code == eng::LanguageCode::English) page->toggle_english = t;
    else if (code == eng::LanguageCode::Indonesian) page->toggle_indonesian = t;
    else page->toggle_more.push_back({code, t});
  }
}

kr::Panel_PopupInfo* BuildPopup(eng::Object* canvas) {
  Object* popObj = Stretch(canvas, "Panel_PopupInfo");
  AddGroup(popObj, false);
  auto* popup = popObj->AddComponent<kr::Panel_PopupInfo>();
  // The shade takes the touches meant for the lobby behind the popup.
  AddImage(Stretch(popObj, "Shade"), "ui/white", Color{0.1f, 0.1f, 0.2f, 0.5f});
  popup->img_panel = AddImage(Box(popObj, "Board", {0.5f, 0.5f}, {0, 0}, {900, 600}), "ui/panel_popup");

  Object* title = Box(popObj, "Title", {0.5f, 0.5f}, {0, 228}, {620, 96});
  AddKeyLabel(title, "UIText_Title_Setting", 62);
  popup->ltxt_Title = title->GetComponent<kr::Localization_UIText>();
  auto* shadow = title->AddComponent<eng::Shadow>();
  shadow->effectDistance = {4, -4};
  popup->shadow_title = shadow;
  popup->col_titles = {Color::Hex(0xffb020), Color::Hex(0x3cc4d8)};
  popup->col_panels = {Color::Hex(0xfff1cf), Color::Hex(0xdcf2ff)};

  // Settings: two big cards, music on the left, sound effects on the right.
  auto* setting = AddPage<kr::PInner_Setting>(popObj, "Page_Setting");
  Object* sp = setting->gameObject();
  CardLook music{{300, 300}, "ui/toggle_music_on", "ui/toggle_music_off", {0, 28}, {190, 190}, {0, -106}, {276, 64}, 42};
  CardLook sound = music;
  sound.spriteOn = "ui/toggle_sound_on";
  sound.spriteOff = "ui/toggle_sound_off";
  setting->toggle_bgm = AddCardToggle(sp, "Toggle_Music", {-175, -40}, music, "UIText_Music");
  setting->toggle_audio = AddCardToggle(sp, "Toggle_Sound", {175, -40}, sound, "UIText_Sound");

  // Language: a wide row per language of the text table, in one exclusive group.
  auto* language = AddPage<kr::PInner_Language>(popObj, "Page_Language");
  AddLanguageRows(language, {0, -40}, {600, 116}, 134, 46);

  popup->panelInners = {setting, language};

  eng::Ref<kr::Panel_PopupInfo> popRef(popup);
  AddButton(Box(popObj, "Btn_Close", {0.5f, 0.5f}, {410, 260}, {128, 128}), "ui/btn_close", [popRef] {
    if (auto* pop = popRef.get()) pop->Close();
  });
  return popup;
}

}  // namespace content
