#pragma once
// The more-apps promotion panel: a second cloud app instance listens to the database
// node "/android" and the list is rebuilt from it, 0.1 s after every change, with one
// entry per promoted app (never the game itself).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/cloud/Database.h"
#include "engine/cloud/Storage.h"
#include "engine/core/Template.h"
#include "engine/platform/Language.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Ui.h"
#include "game/core/Singleton.h"
#include "game/online/MoreAppsNode.h"

namespace kr {

class OrvexMoreApps : public MonoSingleton<OrvexMoreApps> {
  KR_COMPONENT(OrvexMoreApps, MonoSingleton<OrvexMoreApps>)
  KR_METHOD_TABLE()
 public:
  struct LanguageData {
    explicit LanguageData(std::string t) : title(std::move(t)) {}
    std::string title;
  };
  using FBDB_DATA = moreapps::FBDB_DATA;
  using FBDB_DATAS = moreapps::FBDB_DATAS;

  static const std::map<eng::LanguageCode, LanguageData>& LangDatas();
  // Scene wiring.
  eng::Template template_item;
  eng::Ref<eng::LayoutGroup> lg_contentparent;
  eng::Ref<eng::ContentSizeFitter> csf_contentparent;
  eng::Ref<eng::ScrollRect> sr_list;
  eng::Ref<eng::Text> txt_title;
  std::string AppId_Android;

  void Init();
  void Open();
  void Close();
  void OnDestroy() override;

  eng::cloud::App* app() const { return fbapp_moreapps; }
  const std::optional<FBDB_DATAS>& list() const { return datas; }
  eng::CanvasGroup* canvasGroup();
  // The node's listener: every change of /android lands here, however many arrive.
  void FBDataManager_ValueChanged(const eng::cloud::ValueChangedEvent& event);

 private:
  void StartListener(eng::cloud::Database* database);
  void SettingItems();

  eng::cloud::Storage* storage = nullptr;
  eng::cloud::App* fbapp_moreapps = nullptr;
  std::optional<FBDB_DATAS> datas;
  eng::Ref<eng::CanvasGroup> cg;
  eng::cloud::ListenerRegistration listener;
};

}  // namespace kr
