/*
 * Hands out one storage object per app and address, and downloads through the current backend. A
 * reference carries its own copy of the app's options with the chosen bucket, and its result is
 * passed on to the main thread.
 */
#include "engine/cloud/Storage.h"

#include <map>
#include <mutex>

#include "engine/cloud/Backend.h"
#include "engine/cloud/Statics.h"
#include "engine/core/SceneTree.h"

namespace eng::cloud {

void StorageReference::GetBytesAsync(std::size_t maxBytes, std::function<void(DownloadResult)> done,
                                     std::shared_ptr<const LifeToken> owner) const {
  hub::EnsurePump();
  auto backend = CurrentBackend();
  backend->StartDownload(app_, path_, maxBytes,
                         [maxBytes, done = std::move(done), owner = std::move(owner)](DownloadOutcome out) mutable {
                           DownloadResult r;
                           // The size is checked again whatever the backend did: with maxBytes
                           // 100, an answer of 101 bytes fails, as "download failed" if it has no
                           // message.
                           r.ok = out.ok && out.bytes.size() <= maxBytes;
                           r.error = r.ok ? std::string() : (out.message.empty() ? "download failed" : out.message);
                           if (r.ok) r.bytes = std::move(out.bytes);
                           hub::DeliverToMain(std::move(owner), [done = std::move(done), r = std::move(r)]() mutable {
                             if (done) done(std::move(r));
                           });
                         });
}

Storage* Storage::GetInstance(const App* app, const std::string& url) {
  if (!app) return nullptr;
  // The empty url is resolved before the lookup, so it shares an instance with the bucket named
  // outright.
  const std::string u = url.empty() ? app->options().storage_bucket : url;
  return ProcessStatic<PerApp<Storage>>().Get(app, u, [&] { return new Storage(app, u); });
}

StorageReference Storage::GetReference(const std::string& path) const {
  AppOptions o = app_->options();
  o.storage_bucket = url_;
  return StorageReference(std::move(o), path);
}

}  // namespace eng::cloud
