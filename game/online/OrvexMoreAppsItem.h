#pragma once
// One entry of the more-apps list: its caption, its thumbnail (from the device's cache,
// else downloaded once and cached) and its link.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "game/online/OrvexMoreApps.h"

namespace kr {

class OrvexMoreAppsItem : public eng::Component {
  KR_COMPONENT(OrvexMoreAppsItem, eng::Component)
 public:
  struct LanguageData {
    LanguageData(std::string l, std::string d) : language(std::move(l)), download(std::move(d)) {}
    std::string language;  // the storage folder
    std::string download;  // the caption
  };
  static const std::map<eng::LanguageCode, LanguageData>& LangDatas();
  static constexpr std::size_t kMaxDownloadBytes = 4194304;

  // Scene wiring.
  eng::Ref<eng::Text> txt_download;
  eng::Ref<eng::RawImage> ri_thumbnail;

  // Returns at once; the thumbnail shows when its bytes are there.
  void Set(std::optional<OrvexMoreApps::FBDB_DATA> data, eng::cloud::Storage* storage);
  void OnClick();

  const std::optional<OrvexMoreApps::FBDB_DATA>& data() const { return curData; }
  // A thumbnail name is one path segment of safe characters with a name before its
  // extension.
  static bool IsSafeThumbnailName(const std::string& name);

 private:
  // The cached bytes, checked and decoded on a background thread; a broken cache file
  // is removed and the thumbnail fetched again.
  void FromCache(const std::string& cachePath, const std::string& storagePath, eng::cloud::Storage* storage);
  void Fetch(const std::string& cachePath, const std::string& storagePath, eng::cloud::Storage* storage);
  // Decodes on a background thread, then shows it on the main thread. With `cached`
  // the bytes are also kept in the cache once they prove a whole picture, and `cached`
  // runs on the main thread after that (whatever became of this entry).
  void Decode(std::vector<std::uint8_t> bytes, const std::string& cachePath, std::function<void()> cached);
  void ShowThumbnail(std::shared_ptr<eng::Texture> tex);
  std::optional<OrvexMoreApps::FBDB_DATA> curData;
};

}  // namespace kr
