#pragma once
// The static promotion panel and its store button, whose download caption is a Korean
// or an English picture by the current language.
#include <string>

#include "engine/ui/Ui.h"
#include "game/localization/Localization_Object.h"

namespace kr {

class HarloApps : public eng::Component {
  KR_COMPONENT(HarloApps, eng::Component)
 public:
  eng::Ref<eng::CanvasGroup> canvasgroup;
  void Open();
  void Close();
};

class HarloApps_Btn : public Localization_Object {
  KR_COMPONENT(HarloApps_Btn, Localization_Object)
 public:
  std::string url_android;
  void OnClick();
  void OnChangeLanguage() override;
  eng::Image* spr_download_korean();
  eng::Image* spr_download_english();

 private:
  eng::Image* FindImage(const char* name);
  eng::Ref<eng::Image> sdk;
  eng::Ref<eng::Image> sde;
};

}  // namespace kr
