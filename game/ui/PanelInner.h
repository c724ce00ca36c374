#pragma once
// The pages inside the lobby's popup. A page is shown and hidden through its own UI
// group; the two real pages hook their switches up only while they are shown, so
// showing a page never changes a setting by itself.
#include <utility>
#include <vector>

#include "engine/platform/Language.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Ui.h"

namespace kr {

class PanelInner : public eng::Component {
  KR_COMPONENT(PanelInner, eng::Component)
 public:
  // Back to the top of its scroll view, if it has one; then shown, if it has a group.
  virtual void Open();
  // Hidden, if it has a group.
  virtual void Close();

  eng::CanvasGroup* canvasGroup();
  eng::ScrollRect* scrollRect();

 private:
  eng::Ref<eng::CanvasGroup> canvasgroup;
  eng::Ref<eng::ScrollRect> scroll;
};

// The music and sound-effect switches.
class PInner_Setting : public PanelInner {
  KR_COMPONENT(PInner_Setting, PanelInner)
 public:
  eng::Ref<eng::Toggle> toggle_audio;  // sound effects
  eng::Ref<eng::Toggle> toggle_bgm;    // music

  // With the main scene: hands the stored switches to the scene's new audio players
  // before anything in the scene starts playing.
  void Awake() override;
  // Shows the stored switches, then listens to them.
  void Open() override;
  void Close() override;

 private:
  void LinkEvent(bool blink);
  void OnChange_AudioFX(bool value);
  void OnChange_BGM(bool value);
};

// Korean, English, Indonesian and any language the text table adds: switches of which
// one is on.
class PInner_Language : public PanelInner {
  KR_COMPONENT(PInner_Language, PanelInner)
 public:
  eng::Ref<eng::Toggle> toggle_korean;
  eng::Ref<eng::Toggle> toggle_english;
  eng::Ref<eng::Toggle> toggle_indonesian;
  // The switches of the languages the text table adds after the first three.
  std::vector<std::pair<eng::LanguageCode, eng::Ref<eng::Toggle>>> toggle_more;

  // Turns on the switch of the current language (a language without texts of its
  // own leaves them as they are), then listens to them.
  void Open() override;
  void Close() override;

 private:
  void LinkEvent(bool blink);
  void OnChange_Korean(bool value);
  void OnChange_English(bool value);
  void OnChange_Indonesian(bool value);
};

}  // namespace kr
