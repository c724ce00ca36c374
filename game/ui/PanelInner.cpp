/*
 * Runs the popup's settings and language pages. Open first sets the switches to the current state
 * without notifying, then attaches the listeners and shows the group; Close detaches them before
 * hiding it. A press on a switch then reaches a handler that saves through SettingInfo or changes
 * the language through LocalizationManager. Listeners are rebuilt from nothing at each link, so
 * the order of these steps is what keeps display and choice apart.
 */
#include "game/ui/PanelInner.h"

#include "engine/core/Log.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/SettingInfo.h"

namespace kr {

namespace {

// Drops whatever was attached at run time and, when asked, attaches `fn` alone.
template <class Page>
void Relink(eng::Toggle* t, bool blink, Page* page, void (Page::*fn)(bool)) {
  if (!t) return;
  // Clearing comes first when linking too: a second Open without a Close would otherwise stack
  // another handler and run the change twice per press.
  t->RemoveAllListeners();
  if (!blink) return;
  // The listener holds a Ref, not the bare pointer, so a switch that outlives its page finds null
  // and does nothing.
  t->AddListener([r = eng::Ref<Page>(page), fn](bool value) {
    if (Page* p = r.get()) (p->*fn)(value);
  });
}

void Choose(const char* name, eng::LanguageCode language) {
  eng::Log::Info(name);
  LocalizationManager::Instance()->SetCurLanguage(language);
}
}  // namespace

// --- PanelInner ---------------------------------------------------------------------------

eng::CanvasGroup* PanelInner::canvasGroup() {
  if (!canvasgroup) canvasgroup = GetComponent<eng::CanvasGroup>();
  return canvasgroup.get();
}

eng::ScrollRect* PanelInner::scrollRect() {
  if (!scroll) scroll = GetComponent<eng::ScrollRect>();
  return scroll.get();
}

void PanelInner::Open() {
  if (eng::ScrollRect* s = scrollRect()) s->SetVerticalNormalizedPosition(1);
  if (eng::CanvasGroup* g = canvasGroup()) g->Show();
}

void PanelInner::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
}

// --- PInner_Setting -----------------------------------------------------------------------

void PInner_Setting::Awake() {
  // The results go unused: each load also pushes what it read into its audio manager or sound
  // group, which is the effect wanted here.
  SettingInfo::Instance()->Load_AudioFXState();
  SettingInfo::Instance()->Load_BGMState();
  SettingInfo::Instance()->Load_AudioFXVolume();
  SettingInfo::Instance()->Load_BGMVolume();
}

void PInner_Setting::Open() {
  // Showing the stored value is no change to store, even if a page opened twice
  // without a close in between still has its handlers on.
  if (eng::Toggle* t = toggle_audio.get()) t->SetIsOnWithoutNotify(SettingInfo::Instance()->Load_AudioFXState());
  if (eng::Toggle* t = toggle_bgm.get()) t->SetIsOnWithoutNotify(SettingInfo::Instance()->Load_BGMState());
  LinkEvent(true);
  PanelInner::Open();
}

void PInner_Setting::Close() {
  LinkEvent(false);
  PanelInner::Close();
}

void PInner_Setting::LinkEvent(bool blink) {
  Relink(toggle_audio.get(), blink, this, &PInner_Setting::OnChange_AudioFX);
  Relink(toggle_bgm.get(), blink, this, &PInner_Setting::OnChange_BGM);
}

void PInner_Setting::OnChange_AudioFX(bool value) { SettingInfo::Instance()->Save_AudioFXState(value); }

void PInner_Setting::OnChange_BGM(bool value) { SettingInfo::Instance()->Save_BGMState(value); }

// --- PInner_Language ----------------------------------------------------------------------

void PInner_Language::Open() {
  eng::Toggle* current = nullptr;
  switch (LocalizationManager::Instance()->CurLanguage()) {
    case eng::LanguageCode::English: current = toggle_english.get(); break;
    case eng::LanguageCode::Indonesian: current = toggle_indonesian.get(); break;
    case eng::LanguageCode::Korean: current = toggle_korean.get(); break;
    default:
      // No match, or a match whose toggle reference is empty, leaves current null, and then no
      // switch is touched.
      for (auto& [code, toggle] : toggle_more)
        if (code == LocalizationManager::Instance()->CurLanguage()) current = toggle.get();
      break;
  }
  // Quietly, like the settings page: showing the language is not choosing it again.
  if (current) current->SetIsOnWithoutNotify(true);
  LinkEvent(true);
  PanelInner::Open();
}

void PInner_Language::Close() {
  LinkEvent(false);
  PanelInner::Close();
}

void PInner_Language::LinkEvent(bool blink) {
  Relink(toggle_korean.get(), blink, this, &PInner_Language::OnChange_Korean);
  Relink(toggle_english.get(), blink, this, &PInner_Language::OnChange_English);
  Relink(toggle_indonesian.get(), blink, this, &PInner_Language::OnChange_Indonesian);
  for (auto& [code, toggle] : toggle_more) {
    eng::Toggle* t = toggle.get();
    if (!t) continue;
    t->RemoveAllListeners();
    // The code is copied into the listener because the listener outlives this loop; it needs no
    // page reference, since Choose uses nothing of the page.
    if (blink)
      t->AddListener([language = code](bool value) {
        if (value) Choose(eng::LanguageName(language), language);
      });
  }
}

// The switch that goes off as another goes on reports false: that is no choice.
void PInner_Language::OnChange_Korean(bool value) {
  // Going from Korean to English, this gets false and does nothing, while OnChange_English gets
  // true, so the language is set once.
  if (value) Choose("Korean", eng::LanguageCode::Korean);
}

void PInner_Language::OnChange_English(bool value) {
  if (value) Choose("English", eng::LanguageCode::English);
}

void PInner_Language::OnChange_Indonesian(bool value) {
  if (value) Choose("Indonesian", eng::LanguageCode::Indonesian);
}

}  // namespace kr
