/*
 * Each value listener gets a worker that watches one node through the current back end and mails
 * what it reads to the main thread. Registration, worker and mailed closures share one State,
 * whose ended flag both stops the watch and mutes values already on their way.
 */
#include "engine/cloud/Database.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/cloud/Backend.h"
#include "engine/cloud/Statics.h"
#include "engine/core/SceneTree.h"

namespace eng::cloud {

struct ListenerRegistration::State {
  std::atomic<bool> ended{false};
};

// The old listening is ended first. Replacing the pointer alone would leave its worker running,
// since the worker holds its own reference to the State.
ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& o) noexcept {
  if (this != &o) {
    Remove();
    state_ = std::move(o.state_);
  }
  return *this;
}

// Does not wait for the worker, which sees the flag at its next check. An empty or moved-from
// registration does nothing.
void ListenerRegistration::Remove() {
  if (state_) state_->ended = true;
  state_.reset();
}

bool ListenerRegistration::active() const { return state_ && !state_->ended; }

ListenerRegistration DatabaseReference::AddValueListener(std::function<void(const ValueChangedEvent&)> listener,
                                                         std::shared_ptr<const LifeToken> owner) {
  auto state = std::make_shared<ListenerRegistration::State>();
  hub::EnsurePump();
  auto backend = CurrentBackend();
  auto shared = std::make_shared<std::function<void(const ValueChangedEvent&)>>(std::move(listener));
  hub::RunOnWorker([backend, app = app_, path = path_, state, shared, owner](const StopFlag& stop) {
    // Stops with the layer or with the registration, whichever comes first.
    struct Either : StopFlag {
      const StopFlag& outer;
      const ListenerRegistration::State& reg;
      Either(const StopFlag& o, const ListenerRegistration::State& r) : outer(o), reg(r) {}
      bool stopped() const override { return outer.stopped() || reg.ended; }
      bool SleepFor(std::chrono::milliseconds d) const override {
        // Wakes in short steps so an ended registration lets its worker go soon.
        using namespace std::chrono_literals;
        // A wait of 120 ms becomes 50, 50 and 20, with both stop conditions tested before each
        // step.
        for (auto left = d; left > 0ms; left -= 50ms)
          if (stopped() || !outer.SleepFor(std::min(left, std::chrono::milliseconds(50)))) return false;
        return !stopped();
      }
    } flag(stop, *state);
    backend->WatchNode(app, path, flag, [&](const NodeValue& v) {
      ValueChangedEvent ev;
      ev.hasError = v.isError;
      ev.errorMessage = v.message;
      ev.snapshot.json = v.json;
      // The flag is tested again on the main thread because a value can be mailed before Remove
      // and drained after it.
      hub::DeliverToMain(owner, [state, shared, ev = std::move(ev)] {
        if (!state->ended) (*shared)(ev);
      });
    });
  });
  return ListenerRegistration(std::move(state));
}

Database* Database::GetInstance(const App* app, const std::string& url) {
  if (!app) return nullptr;
  // Resolved before the lookup, so an empty url and the app's own address give the same key.
  const std::string u = url.empty() ? app->options().database_url : url;
  return ProcessStatic<PerApp<Database>>().Get(app, u, [&] { return new Database(app, u); });
}

DatabaseReference Database::GetReference(const std::string& path) const {
  AppOptions o = app_->options();
  o.database_url = url_;
  return DatabaseReference(std::move(o), path);
}

}  // namespace eng::cloud
