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

namespace kr {

class OrvexMoreApps : public MonoSingleton<OrvexMoreApps> {
  KR_COMPONENT(OrvexMoreApps, MonoSingleton<OrvexMoreApps>)
  KR_METHOD_TABLE()
 public:
  struct LanguageData {
    explicit LanguageData(std::string t) : title(std::move(t)) {}
    std::string title;
  };
  struct FBDB_DATA {
    std::string thumbnail;
    std::string url;
    std::string bundleid;
  };
  struct FBDB_DATAS {
    std::vector<FBDB_DATA> datas;
  };

  // A node with more entries than this is refused: the list is for a handful of apps.
  static constexpr std::size_t kMaxEntries = 300;
  static constexpr std::size_t kMaxUrl = 2048;
  static constexpr std::size_t kMaxName = 256;

  static const std::map<eng::LanguageCode, LanguageData>& LangDatas();
  // Reads the node's JSON text: an object whose "datas" is an array of objects with
  // the string members "thumbnail", "url" and "bundleid" (others ignored). Anything
  // else, or more than kMaxEntries entries, or an overlong member, is none, with the
  // reason in `why`.
  static std::optional<FBDB_DATAS> Parse(const std::string& json, std::string* why);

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

 private:
  void StartListener(eng::cloud::Database* database);
  void FBDataManager_ValueChanged(const eng::cloud::ValueChangedEvent& event);
  void SettingItems();

  eng::cloud::Storage* storage = nullptr;
  eng::cloud::App* fbapp_moreapps = nullptr;
  std::optional<FBDB_DATAS> datas;
  eng::Ref<eng::CanvasGroup> cg;
  eng::cloud::ListenerRegistration listener;
};

}  // namespace kr
