#pragma once
// The file storage of an app instance: references to stored paths and downloads of a
// reference's bytes under a size limit that holds while the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/cloud/App.h"
#include "engine/core/Ref.h"

namespace eng::cloud {

struct DownloadResult {
  bool ok = false;
  std::string error;  // when not ok
  std::vector<std::uint8_t> bytes;
};

class StorageReference {
 public:
  StorageReference(AppOptions app, std::string path) : app_(std::move(app)), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // Main thread; `done` runs on the main thread if `owner` (may be null) is alive then.
  void GetBytesAsync(std::size_t maxBytes, std::function<void(DownloadResult)> done,
                     std::shared_ptr<const LifeToken> owner) const;

 private:
  AppOptions app_;  // with the address this reference talks to
  std::string path_;
};

class Storage {
 public:
  // The storage of `app` for the bucket at `url` (the app's own bucket when empty).
  static Storage* GetInstance(const App* app, const std::string& url = {});
  StorageReference GetReference(const std::string& path) const;
  const std::string& url() const { return url_; }

 private:
  Storage(const App* app, std::string url) : app_(app), url_(std::move(url)) {}
  const App* app_;
  std::string url_;
};

}  // namespace eng::cloud
