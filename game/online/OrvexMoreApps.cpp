#include "game/online/OrvexMoreApps.h"

#include <nlohmann/json.hpp>

#include "engine/cloud/CloudConfig.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "game/online/OrvexMoreAppsItem.h"

namespace kr {

KR_METHODS(OrvexMoreApps, KR_BIND(OrvexMoreApps, SettingItems))

const std::map<eng::LanguageCode, OrvexMoreApps::LanguageData>& OrvexMoreApps::LangDatas() {
  static const std::map<eng::LanguageCode, LanguageData> m{
      {eng::LanguageCode::English, LanguageData("Fun & New Applications")}};
  return m;
}

std::optional<OrvexMoreApps::FBDB_DATAS> OrvexMoreApps::Parse(const std::string& json, std::string* why) {
  auto fail = [why](std::string w) -> std::optional<FBDB_DATAS> {
    if (why) *why = std::move(w);
    return std::nullopt;
  };
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded()) return fail("the value is not valid JSON");
  if (!j.is_object()) return fail("the value is not an object");
  auto list = j.find("datas");
  if (list == j.end() || !list->is_array()) return fail("\"datas\" is not a list");
  if (list->size() > kMaxEntries) return fail("\"datas\" has more than " + std::to_string(kMaxEntries) + " entries");
  FBDB_DATAS out;
  out.datas.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    if (!e.is_object()) return fail("entry " + std::to_string(i) + " is not an object");
    FBDB_DATA d;
    for (auto [name, field, cap] : {std::tuple{"thumbnail", &d.thumbnail, kMaxName},
                                    std::tuple{"url", &d.url, kMaxUrl},
                                    std::tuple{"bundleid", &d.bundleid, kMaxName}}) {
      auto it = e.find(name);
      if (it == e.end() || !it->is_string())
        return fail("entry " + std::to_string(i) + " has no text \"" + name + "\"");
      if (it->get_ref<const std::string&>().size() > cap)
        return fail("entry " + std::to_string(i) + " has an overlong \"" + name + "\"");
      *field = it->get<std::string>();
    }
    out.datas.push_back(std::move(d));
  }
  return out;
}

eng::CanvasGroup* OrvexMoreApps::canvasGroup() {
  if (!cg) cg = GetComponent<eng::CanvasGroup>();
  return cg.get();
}

void OrvexMoreApps::Init() {
  eng::cloud::AppOptions options = eng::cloud::Config().promotion;
  options.app_id = AppId_Android;
  if (fbapp_moreapps) return;
  fbapp_moreapps = eng::cloud::App::Create(options, "FB_MoreApps");
  storage = eng::cloud::Storage::GetInstance(fbapp_moreapps, fbapp_moreapps->options().storage_bucket);
  StartListener(eng::cloud::Database::GetInstance(fbapp_moreapps, fbapp_moreapps->options().database_url));
}

void OrvexMoreApps::StartListener(eng::cloud::Database* database) {
  if (!database) return;
  eng::Ref<OrvexMoreApps> self(this);
  listener = database->GetReference("/android").AddValueListener(
      [self](const eng::cloud::ValueChangedEvent& ev) {
        if (auto* p = self.get()) p->FBDataManager_ValueChanged(ev);
      },
      lifeToken());
}

void OrvexMoreApps::FBDataManager_ValueChanged(const eng::cloud::ValueChangedEvent& event) {
  if (event.hasError) {
    eng::Log::Error(event.errorMessage);
    return;
  }
  if (!event.snapshot.exists()) {
    datas.reset();
  } else {
    std::string why;
    auto parsed = Parse(event.snapshot.GetRawJsonValue(), &why);
    if (!parsed) {
      // A node of the wrong shape changes nothing: the list keeps what it shows.
      eng::Log::Error("More apps: the node /android is refused: " + why);
      return;
    }
    datas = std::move(parsed);
  }
  Invoke("SettingItems", 0.1f);
}

void OrvexMoreApps::SettingItems() {
  if (!datas) return;
  eng::LayoutGroup* group = lg_contentparent.get();
  eng::RectTransform* content = group ? group->GetComponent<eng::RectTransform>() : nullptr;
  if (!content || !template_item) return;
  eng::Object* parent = content->gameObject();
  // Hidden at once so the relayout below sees only the new entries; gone at frame end.
  for (auto& child : parent->children()) {
    child->SetActive(false);
    eng::Destroy(child.get());
  }
  const std::string& own = eng::cloud::Config().appIdentifier;
  for (const FBDB_DATA& entry : datas->datas) {
    if (entry.bundleid == own) continue;
    eng::Object* clone = eng::Instantiate(template_item, parent);
    if (auto* item = clone ? clone->GetComponentInChildren<OrvexMoreAppsItem>(true) : nullptr) item->Set(entry, storage);
  }
  if (eng::ContentSizeFitter* f = csf_contentparent.get()) f->Fit();
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
}

void OrvexMoreApps::Open() {
  if (eng::ScrollRect* s = sr_list.get()) s->SetVerticalNormalizedPosition(1);
  auto it = LangDatas().find(eng::DeviceLanguage());
  if (it != LangDatas().end())
    if (eng::Text* t = txt_title.get()) t->text = it->second.title;
  if (eng::CanvasGroup* g = canvasGroup()) g->Show();
}

void OrvexMoreApps::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
}

void OrvexMoreApps::OnDestroy() { listener.Remove(); }

}  // namespace kr
