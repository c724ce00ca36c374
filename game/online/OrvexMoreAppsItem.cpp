#include "game/online/OrvexMoreAppsItem.h"

#include "engine/cloud/Backend.h"
#include "engine/core/BackgroundWork.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "game/online/OrvexMoreAppsFilesystem.h"
#include "game/online/ThumbnailImage.h"
#include "game/ui/Panel_ParentGate.h"

namespace kr {

const std::map<eng::LanguageCode, OrvexMoreAppsItem::LanguageData>& OrvexMoreAppsItem::LangDatas() {
  static const std::map<eng::LanguageCode, LanguageData> m{
      {eng::LanguageCode::English, LanguageData("English", "FREE DOWNLOAD")}};
  return m;
}

bool OrvexMoreAppsItem::IsSafeThumbnailName(const std::string& name) {
  auto parts = eng::cloud::SplitSafePath(name);
  return parts && parts->size() == 1 && name.front() != '/' && name.front() != '.' && name.size() <= 128;
}

void OrvexMoreAppsItem::Set(std::optional<OrvexMoreApps::FBDB_DATA> data, eng::cloud::Storage* storage) {
  curData = std::move(data);
  if (!curData) return;
  std::string folder = "English";
  auto it = LangDatas().find(eng::DeviceLanguage());
  if (it != LangDatas().end()) {
    folder = it->second.language;
    if (eng::Text* t = txt_download.get()) t->text = it->second.download;
  }
  const std::string& thumb = curData->thumbnail;
  if (!IsSafeThumbnailName(thumb)) {
    eng::Log::Error("More apps: refused the thumbnail name " + thumb.substr(0, 128));
    return;
  }
  const std::string storagePath = "/Thumbnail/" + folder + "/" + thumb;
  const std::string cachePath = "/Thumbnail/" + folder + "/" + thumb.substr(0, thumb.rfind('.')) + ".ima";
  if (OrvexMoreAppsFilesystem::FileExists(cachePath)) FromCache(cachePath, storagePath, storage);
  else Fetch(cachePath, storagePath, storage);
}

void OrvexMoreAppsItem::FromCache(const std::string& cachePath, const std::string& storagePath,
                                  eng::cloud::Storage* storage) {
  eng::SceneTree* tree = &eng::SceneTree::Get();
  std::shared_ptr<const eng::LifeToken> token = lifeToken();
  eng::background::Run([this, tree, token, cachePath, storagePath, storage] {
    std::string why = "cannot be read";
    std::shared_ptr<eng::Texture> tex;
    if (auto bytes = OrvexMoreAppsFilesystem::Load(cachePath)) tex = DecodeThumbnail(*bytes, cachePath, &why);
    if (!tex) OrvexMoreAppsFilesystem::Remove(cachePath);
    // `this` is touched only on the main thread, and only while the token says it lives.
    tree->PostToMain(token, [this, tex, why, cachePath, storagePath, storage] {
      if (tex) return ShowThumbnail(tex);
      eng::Log::Error("More apps: the cached thumbnail " + cachePath + " " + why + "; removed it, fetching it again");
      Fetch(cachePath, storagePath, storage);
    });
  });
}

void OrvexMoreAppsItem::Fetch(const std::string& cachePath, const std::string& storagePath,
                              eng::cloud::Storage* storage) {
  if (!storage) return;
  eng::Ref<OrvexMoreAppsItem> self(this);
  storage->GetReference(storagePath)
      .GetBytesAsync(
          kMaxDownloadBytes,
          [self, cachePath](eng::cloud::DownloadResult r) {
            OrvexMoreAppsItem* item = self.get();
            if (!item) return;
            if (!r.ok) {
              // The entry keeps its link and stays without a picture until the next rebuild.
              eng::Log::Error("More apps: no thumbnail for " + cachePath + ": " + r.error);
              return;
            }
            eng::Log::Info("Load Storage " + cachePath);
            item->Decode(std::move(r.bytes), cachePath, true);
          },
          lifeToken());
}

void OrvexMoreAppsItem::Decode(std::vector<std::uint8_t> bytes, const std::string& cachePath, bool cache) {
  eng::SceneTree* tree = &eng::SceneTree::Get();
  std::shared_ptr<const eng::LifeToken> token = lifeToken();
  eng::background::Run([this, tree, token, bytes = std::move(bytes), cachePath, cache] {
    std::string why;
    auto tex = DecodeThumbnail(bytes, cachePath, &why);
    // Only a whole picture is cached: a page of HTML or a body cut short is fetched
    // again next time instead of staying broken for good.
    if (tex && cache) OrvexMoreAppsFilesystem::Save(cachePath, bytes);
    tree->PostToMain(token, [this, tex, why, cachePath] {
      if (tex) return ShowThumbnail(tex);
      eng::Log::Error("More apps: the thumbnail " + cachePath + " " + why);
    });
  });
}

void OrvexMoreAppsItem::ShowThumbnail(std::shared_ptr<eng::Texture> tex) {
  eng::RawImage* ri = ri_thumbnail.get();
  if (!ri) return;
  ri->gameObject()->SetActive(true);
  ri->texture = std::move(tex);
}

void OrvexMoreAppsItem::OnClick() {
  if (curData) OpenLinkThroughGate(curData->url);
}

}  // namespace kr
