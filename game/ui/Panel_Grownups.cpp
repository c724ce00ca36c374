/*
 * Fills the settings sheet from the stored values when it opens, and keeps its height and place
 * fitted to the screen. The volume and timer rows write a tap to the store and then redraw from
 * what the store gives back, so the picture follows the saved value. The panel checks the entry
 * list on each update, and lays the sheet out again when the promotion has to appear or vanish or
 * the view height has changed.
 */
#include "game/ui/Panel_Grownups.h"

#include "engine/core/Object.h"
#include "engine/ui/Layout.h"
#include "game/settings/PlayTimer.h"
#include "game/settings/SettingInfo.h"

namespace kr {

// --- VolumeSteps ---------------------------------------------------------------------

void VolumeSteps::Open() {
  SettingInfo* s = SettingInfo::Instance();
  Show(channel == Channel::Music ? s->Load_BGMVolume() : s->Load_AudioFXVolume());
}

void VolumeSteps::OnClick_Step(int step) {
  SettingInfo* s = SettingInfo::Instance();
  if (channel == Channel::Music) s->Save_BGMVolume(step);
  else s->Save_AudioFXVolume(step);
  Show(channel == Channel::Music ? s->Load_BGMVolume() : s->Load_AudioFXVolume());
}

// Image i stands for step i + 1, so step 3 fills images 0 to 2, and step 0 leaves them all hollow.
void VolumeSteps::Show(int step) {
  shown = step;
  for (std::size_t i = 0; i < img_steps.size(); ++i)
    if (eng::Image* img = img_steps[i].get()) img->sprite = int(i) < step ? spr_on : spr_off;
}

// --- PlayTimerChoice ----------------------------------------------------------------

void PlayTimerChoice::Open() { Show(PlayTimer::Minutes()); }

void PlayTimerChoice::OnClick_Choice(int index) {
  // An index outside the choices is dropped before anything is stored, so the saved limit and the
  // tick stay as they were.
  if (index < 0 || index >= int(PlayTimer::kChoices.size())) return;
  PlayTimer::SetMinutes(PlayTimer::kChoices[std::size_t(index)]);
  Show(PlayTimer::Minutes());
}

void PlayTimerChoice::Show(int minutes) {
  // Stays -1 when the stored minutes match none of the choices, and then no mark is switched on.
  shown = -1;
  for (std::size_t i = 0; i < obj_chosen.size() && i < PlayTimer::kChoices.size(); ++i) {
    const bool on = PlayTimer::kChoices[i] == minutes;
    if (on) shown = int(i);
    if (eng::Object* o = obj_chosen[i].get()) o->SetActive(on);
  }
}

// --- Panel_Grownups ------------------------------------------------------------------

void Panel_Grownups::Open() {
  if (VolumeSteps* v = volume_music.get()) v->Open();
  if (VolumeSteps* v = volume_effects.get()) v->Open();
  if (PlayTimerChoice* t = timer.get()) t->Open();
  if (PInner_Language* l = language.get()) l->Open();
  ShowPromotion(HasEntries());
  if (eng::ScrollRect* s = sr_sheet.get()) s->SetVerticalNormalizedPosition(1);
  Panel::Open();
}

void Panel_Grownups::Close() {
  if (PInner_Language* l = language.get()) l->Close();
  Panel::Close();
}

void Panel_Grownups::Update() {
  const bool any = HasEntries();
  // An empty list gives false, the same as the initial promotion value, so laidOut is what forces
  // the first layout.
  if (any != promotion || !laidOut) ShowPromotion(any);
  else if (const eng::ScrollRect* s = sr_sheet.get(); s && eng::LayoutRectOf(s->gameObject()).h != viewHeight)
    LayOut();
}

bool Panel_Grownups::HasEntries() const {
  const eng::RectTransform* list = rt_entries.get();
  if (!list) return false;
  // Rows that exist but are switched off do not count as entries.
  for (const auto& child : list->gameObject()->children())
    if (child->activeSelf()) return true;
  return false;
}

void Panel_Grownups::ShowPromotion(bool show) {
  promotion = show;
  laidOut = true;
  if (eng::CanvasGroup* g = cg_promotion.get()) {
    if (show) g->Show();
    else g->Hide();
  }
  LayOut();
}

void Panel_Grownups::LayOut() {
  eng::RectTransform* sheet = rt_sheet.get();
  const eng::ScrollRect* scroll = sr_sheet.get();
  if (!sheet || !scroll) return;
  // Kept so that Update can tell when the view height no longer matches the one used here.
  viewHeight = eng::LayoutRectOf(scroll->gameObject()).h;
  // In a view 1000 high, 700 of settings gives a top of -150 and a bottom of -850, leaving 150 on
  // either side. With the promotion, 1380 no longer fits, so the top is 0 and the bottom -1380.
  const float h = settingsHeight + (promotion ? promotionHeight : 0);
  // Taller than the screen: from the top, to slide; shorter: in the middle.
  const float top = h >= viewHeight ? 0.0f : -0.5f * (viewHeight - h);
  sheet->offsetMax = {sheet->offsetMax.x, top};
  sheet->offsetMin = {sheet->offsetMin.x, top - h};
}

}  // namespace kr
