/*
 * Shows and hides the promotion panel through its canvas group, and matches the store button's
 * caption to the current language. Tapping the button hands its link to OpenLinkThroughGate.
 */
#include "game/online/HarloApps.h"

#include "game/localization/LocalizationManager.h"
#include "game/ui/Panel_ParentGate.h"

namespace kr {

void HarloApps::Open() {
  if (eng::CanvasGroup* g = canvasgroup.get()) g->Show();
}
void HarloApps::Close() {
  if (eng::CanvasGroup* g = canvasgroup.get()) g->Hide();
}

eng::Image* HarloApps_Btn::FindImage(const char* name) {
  std::vector<eng::Image*> images;
  gameObject()->GetComponentsInChildren<eng::Image>(images, false);
  for (eng::Image* img : images)
    if (img->gameObject()->name() == name) return img;
  return nullptr;
}

eng::Image* HarloApps_Btn::spr_download_korean() {
  // Found by name on first use and kept; the search runs again while the reference is empty.
  if (!sdk) sdk = FindImage("Img_Download_KOREAN");
  return sdk.get();
}
eng::Image* HarloApps_Btn::spr_download_english() {
  if (!sde) sde = FindImage("Img_Download_ENGLISH");
  return sde.get();
}

void HarloApps_Btn::OnChangeLanguage() {
  eng::Image* english = spr_download_english();
  eng::Image* korean = spr_download_korean();
  const bool isKorean = LocalizationManager::Instance()->CurLanguage() == eng::LanguageCode::Korean;
  // When both images are found exactly one is active; any language but Korean shows the English
  // one.
  if (english) english->gameObject()->SetActive(!isKorean);
  if (korean) korean->gameObject()->SetActive(isKorean);
}

void HarloApps_Btn::OnClick() { OpenLinkThroughGate(url_android); }

}  // namespace kr
