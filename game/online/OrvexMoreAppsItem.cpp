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

namespace {
// Each thumbnail being fetched (main thread), from its download until its bytes are in
// the cache: a list rebuilt meanwhile joins it instead of asking again, so one
// thumbnail is downloaded once however often the list changes.
struct Fetching {
  std::vector<eng::Ref<OrvexMoreAppsItem>> waiting;   // until the bytes are here
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // then, until they are cached
};
std::map<std::string, Fetching>& InFlight() {
  static auto* m = [] {
    auto* f = new std::map<std::string, Fetching>();
    eng::RegisterStaticReset([f] { f->clear(); });
    return f;
  }();
  return *m;
}
// Work posted back for the process, not for one entry (which may be gone by then).
const std::shared_ptr<const eng::LifeToken>& Process() {
  static const auto token = std::make_shared<const eng::LifeToken>();
  return token;
}
}  // namespace

void OrvexMoreAppsItem::Fetch(const std::string& cachePath, const std::string& storagePath,
                              eng::cloud::Storage* storage) {
  if (!storage) return;
  auto [it, first] = InFlight().try_emplace(storagePath);
  if (it->second.bytes) return Decode(*it->second.bytes, cachePath, nullptr);
  it->second.waiting.emplace_back(this);
  if (!first) return;
  storage->GetReference(storagePath)
      .GetBytesAsync(
          kMaxDownloadBytes,
          [storagePath, cachePath](eng::cloud::DownloadResult r) {
            auto found = InFlight().find(storagePath);
            if (found == InFlight().end()) return;
            if (!r.ok) {
              // The entries keep their links and stay without a picture until the next rebuild.
              InFlight().erase(found);
              eng::Log::Error("More apps: no thumbnail for " + cachePath + ": " + r.error);
              return;
            }
            eng::Log::Info("Load Storage " + cachePath);
            Fetching& f = found->second;
            f.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(r.bytes));
            const auto waiting = std::move(f.waiting);
            // Cached by the first decode; rebuilds that come before it take the bytes from here.
            std::function<void()> cached = [storagePath] { InFlight().erase(storagePath); };
            for (const auto& ref : waiting)
              if (OrvexMoreAppsItem* item = ref.get()) {
                item->Decode(*f.bytes, cachePath, std::move(cached));
                cached = nullptr;
              }
            if (cached) cached();  // nobody left to show it: fetched again when asked
          },
          Process());
}

void OrvexMoreAppsItem::Decode(std::vector<std::uint8_t> bytes, const std::string& cachePath,
                               std::function<void()> cached) {
  eng::SceneTree* tree = &eng::SceneTree::Get();
  std::shared_ptr<const eng::LifeToken> token = lifeToken();
  eng::background::Run([this, tree, token, bytes = std::move(bytes), cachePath, cached = std::move(cached)] {
    std::string why;
    auto tex = DecodeThumbnail(bytes, cachePath, &why);
    // Only a whole picture is cached: a page of HTML or a body cut short is fetched
    // again next time instead of staying broken for good.
    if (cached) {
      if (tex) OrvexMoreAppsFilesystem::Save(cachePath, bytes);
      tree->PostToMain(Process(), cached);
    }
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
