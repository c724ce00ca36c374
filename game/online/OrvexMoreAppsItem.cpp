/*
 * Fills one promotion entry: Set stores the data, picks caption and folder by device language,
 * then looks for the picture in the cache before asking cloud storage. Bytes from either source
 * end in ShowThumbnail, which decodes them and shows the image. OnClick needs only the stored
 * data, so the link works with or without a picture.
 */
#include "game/online/OrvexMoreAppsItem.h"

#include "engine/cloud/Backend.h"
#include "engine/core/Log.h"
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
  // "car.png" passes, "a/b.png" and ".png" do not. The leading dot matters because Set cuts the
  // name at its last dot, which would leave ".png" with nothing before ".ima".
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
  // "car.png" is cached as "car.ima"; a name without a dot is kept whole, since rfind then gives
  // npos.
  const std::string cachePath = "/Thumbnail/" + folder + "/" + thumb.substr(0, thumb.rfind('.')) + ".ima";
  if (OrvexMoreAppsFilesystem::FileExists(cachePath)) {
    if (auto bytes = OrvexMoreAppsFilesystem::Load(cachePath)) ShowThumbnail(*bytes, cachePath);
    return;
  }
  if (!storage) return;
  // The download may finish after this entry is destroyed, so the callback tests a Ref and carries
  // its own copy of the cache path.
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
            // The picture is shown from the bytes in memory, so it appears even when saving fails.
            OrvexMoreAppsFilesystem::Save(cachePath, r.bytes);
            eng::Log::Info("Load Storage " + cachePath);
            item->ShowThumbnail(r.bytes, cachePath);
          },
          lifeToken());
}

void OrvexMoreAppsItem::ShowThumbnail(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  eng::RawImage* ri = ri_thumbnail.get();
  if (!ri) return;
  std::string why;
  auto tex = DecodeThumbnail(bytes, name, &why);
  if (!tex) {
    eng::Log::Error("More apps: the thumbnail " + name + " " + why);
    return;
  }
  // Reached only after a successful decode, so unreadable bytes leave the image object as it was.
  ri->gameObject()->SetActive(true);
  ri->texture = std::move(tex);
}

void OrvexMoreAppsItem::OnClick() {
  if (curData) OpenLinkThroughGate(curData->url);
}

}  // namespace kr
