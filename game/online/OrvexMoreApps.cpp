/*
 * Keeps a promotion list in step with a live database node. Init creates a separately named cloud
 * app and attaches a value listener; an accepted value is stored in datas, and a delayed
 * SettingItems turns it into cloned entries. Open and Close only show or hide the panel, so the
 * listener stays attached while it is hidden, until OnDestroy removes it.
 */
#include "game/online/OrvexMoreApps.h"

#include "engine/cloud/CloudConfig.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "game/online/OrvexMoreAppsItem.h"

namespace kr {

// Invoke and IsInvoking refer to SettingItems by its name, so it has to be bound here.
KR_METHODS(OrvexMoreApps, KR_BIND(OrvexMoreApps, SettingItems))

const std::map<eng::LanguageCode, OrvexMoreApps::LanguageData>& OrvexMoreApps::LangDatas() {
  static const std::map<eng::LanguageCode, LanguageData> m{
      {eng::LanguageCode::English, LanguageData("Fun & New Applications")}};
  return m;
}

// Looked up on first use and then kept; it can be null, so callers test the result.
eng::CanvasGroup* OrvexMoreApps::canvasGroup() {
  if (!cg) cg = GetComponent<eng::CanvasGroup>();
  return cg.get();
}

void OrvexMoreApps::Init() {
  eng::cloud::AppOptions options = eng::cloud::Config().promotion;
  options.app_id = AppId_Android;
  // A second call stops here, so there is one app and one listener per panel.
  if (fbapp_moreapps) return;
  fbapp_moreapps = eng::cloud::App::Create(options, "FB_MoreApps");
  storage = eng::cloud::Storage::GetInstance(fbapp_moreapps, fbapp_moreapps->options().storage_bucket);
  StartListener(eng::cloud::Database::GetInstance(fbapp_moreapps, fbapp_moreapps->options().database_url));
}

void OrvexMoreApps::StartListener(eng::cloud::Database* database) {
  if (!database) return;
  // The callback goes through this reference instead of a raw pointer, so a change that arrives
  // after the panel is gone does nothing.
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
    auto parsed = moreapps::Parse(event.snapshot.GetRawJsonValue(), &why);
    if (!parsed) {
      // A node of the wrong shape changes nothing: the list keeps what it shows.
      eng::Log::Error("More apps: the node /android is refused: " + why);
      return;
    }
    datas = std::move(parsed);
  }
  // One rebuild at most waits: a flood of changes rebuilds once, with the latest list.
  if (!IsInvoking("SettingItems")) Invoke("SettingItems", 0.1f);
}

void OrvexMoreApps::SettingItems() {
  if (!datas) return;
  eng::LayoutGroup* group = lg_contentparent.get();
  eng::RectTransform* content = group ? group->GetComponent<eng::RectTransform>() : nullptr;
  // Checked before the old entries are removed, so a panel with missing wiring keeps its content.
  if (!content || !template_item) return;
  eng::Object* parent = content->gameObject();
  // Hidden at once so the relayout below sees only the new entries; gone at frame end.
  for (auto& child : parent->children()) {
    child->SetActive(false);
    eng::Destroy(child.get());
  }
  const std::string& own = eng::cloud::Config().appIdentifier;
  for (const FBDB_DATA& entry : datas->datas) {
    // The running game's own identifier may be in the shared list; its entry gets no clone.
    if (entry.bundleid == own) continue;
    eng::Object* clone = eng::Instantiate(template_item, parent);
    if (auto* item = clone ? clone->GetComponentInChildren<OrvexMoreAppsItem>(true) : nullptr) item->Set(entry, storage);
  }
  if (eng::ContentSizeFitter* f = csf_contentparent.get()) f->Fit();
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
}

void OrvexMoreApps::Open() {
  if (eng::ScrollRect* s = sr_list.get()) s->SetVerticalNormalizedPosition(1);
  // A device language without an entry in the table leaves the title text as it was.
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
