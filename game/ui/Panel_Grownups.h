#pragma once
// The grown-ups' corner, behind the gate: the levels of the music and of the effects,
// the play timer, the language, and a short note on what the game keeps and sends; below them, once
// the more-apps list has entries, the promotion list and the publisher's store card.
// Offline the corner still holds everything but the promotion.
//
// The corner is one sheet that slides up and down when it is taller than the screen,
// and stands in the middle of a screen taller than itself (a 4:3 tablet).
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "game/ui/Panel.h"
#include "game/ui/PanelInner.h"

namespace kr {

// A row of volume steps, quietest first: the chosen step and those below it are
// filled, the louder ones hollow, so the level reads without colour.
class VolumeSteps : public eng::Component {
  KR_COMPONENT(VolumeSteps, eng::Component)
 public:
  enum class Channel { Music, Effects };
  Channel channel = Channel::Music;
  std::vector<eng::Ref<eng::Image>> img_steps;
  eng::SpritePtr spr_on, spr_off;

  // Shows the stored step.
  void Open();
  // Stores step `step` (1 is the quietest) and shows it.
  void OnClick_Step(int step);
  int shownStep() const { return shown; }

 private:
  void Show(int step);
  int shown = 0;
};

// The play timer's choices, off first: the chosen one carries a tick and a tint.
class PlayTimerChoice : public eng::Component {
  KR_COMPONENT(PlayTimerChoice, eng::Component)
 public:
  std::vector<eng::Ref<eng::Object>> obj_chosen;  // by choice, as PlayTimer::kChoices

  // Shows the stored choice.
  void Open();
  // Stores choice `index` and shows it.
  void OnClick_Choice(int index);
  int shownChoice() const { return shown; }

 private:
  void Show(int minutes);
  int shown = -1;
};

class Panel_Grownups : public Panel {
  KR_COMPONENT(Panel_Grownups, Panel)
 public:
  // Scene wiring.
  eng::Ref<VolumeSteps> volume_music, volume_effects;
  eng::Ref<PlayTimerChoice> timer;
  eng::Ref<PInner_Language> language;
  eng::Ref<eng::CanvasGroup> cg_promotion;
  eng::Ref<eng::RectTransform> rt_entries;  // the more-apps list's rows are its children
  eng::Ref<eng::RectTransform> rt_sheet;    // the content of the sheet's scroll view
  eng::Ref<eng::ScrollRect> sr_sheet;
  float settingsHeight = 700;   // the sheet without the promotion
  float promotionHeight = 680;  // what the promotion adds below

  void Open() override;
  void Close() override;
  // The promotion shows and hides as the list gains or loses its entries.
  void Update() override;
  bool promotionShown() const { return promotion; }

 private:
  bool HasEntries() const;
  void ShowPromotion(bool show);
  // The sheet's height for what it holds, its top placed for the screen's height.
  void LayOut();
  bool promotion = false;
  bool laidOut = false;
  float viewHeight = -1;  // the screen height the sheet was placed for
};

}  // namespace kr
