/*
 * Each Start form copies its arguments into a worker job that makes the matching virtual blocking
 * call, then hands results to the callback on that same worker.
 */
#include "engine/cloud/Backend.h"

#include <algorithm>

namespace eng::cloud {

void Backend::StartFetchRemoteConfig(const AppOptions& project, std::function<void(FetchOutcome, bool)> done) {
  // Capturing `self` keeps the back end alive until the job ends; shared_from_this() throws unless
  // a shared_ptr already owns it.
  hub::RunOnWorker([self = shared_from_this(), project, done = std::move(done)](const StopFlag& stop) {
    FetchOutcome out = self->FetchRemoteConfig(project, stop);
    done(std::move(out), stop.stopped());
  });
}

void Backend::StartWatchNode(const AppOptions& app, const std::string& path, std::function<bool()> ended,
                             std::function<void(const NodeValue&)> onValue) {
  hub::RunOnWorker([self = shared_from_this(), app, path, ended = std::move(ended),
                    onValue = std::move(onValue)](const StopFlag& stop) {
    // Stops with the layer or with the watcher, whichever comes first.
    struct Either : StopFlag {
      // References suffice: the outer flag and the captured `ended` both outlive this object on
      // the job's stack.
      const StopFlag& outer;
      const std::function<bool()>& ended;
      Either(const StopFlag& o, const std::function<bool()>& e) : outer(o), ended(e) {}
      bool stopped() const override { return outer.stopped() || ended(); }
      bool SleepFor(std::chrono::milliseconds d) const override {
        // Wakes in short steps so an ended watch lets its worker go soon.
        using namespace std::chrono_literals;
        // A 120 ms sleep runs as 50, 50 and 20, with `ended` asked before each.
        for (auto left = d; left > 0ms; left -= 50ms)
          if (stopped() || !outer.SleepFor(std::min(left, std::chrono::milliseconds(50)))) return false;
        // Catches a watch that ended during the last step.
        return !stopped();
      }
    } flag(stop, ended);
    self->WatchNode(app, path, flag, onValue);
  });
}

void Backend::StartDownload(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                            std::function<void(DownloadOutcome)> done) {
  hub::RunOnWorker([self = shared_from_this(), app, path, maxBytes, done = std::move(done)](const StopFlag& stop) {
    // No stopped argument here, so a cut-short download shows only in its outcome.
    done(self->Download(app, path, maxBytes, stop));
  });
}

}  // namespace eng::cloud
