/*
 * Links listeners on database nodes to the back end's watches and hands their values to the main
 * thread. AddValueListener starts a watch whose values are turned into events and queued under the
 * owner's token. The registration, the watch and the queued events share one ended flag, so
 * removing the registration stops them all.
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

// The old listening must end first; dropping its state alone would leave the flag unset and the
// watch running.
ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& o) noexcept {
  if (this != &o) {
    Remove();
    state_ = std::move(o.state_);
  }
  return *this;
}

// Harmless when repeated or after a move, since the state is then null.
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
  // Shared so that queued deliveries use one callable instead of copying it.
  auto shared = std::make_shared<std::function<void(const ValueChangedEvent&)>>(std::move(listener));
  backend->StartWatchNode(
      app_, path_, [state] { return state->ended.load(); },
      [state, shared, owner](const NodeValue& v) {
        ValueChangedEvent ev;
        ev.hasError = v.isError;
        ev.errorMessage = v.message;
        ev.snapshot.json = v.json;
        hub::DeliverToMain(owner, [state, shared, ev = std::move(ev)] {
          // Checked again because the registration may end while the event is queued.
          if (!state->ended) (*shared)(ev);
        });
      });
  return ListenerRegistration(std::move(state));
}

Database* Database::GetInstance(const App* app, const std::string& url) {
  if (!app) return nullptr;
  const std::string u = url.empty() ? app->options().database_url : url;
  return ProcessStatic<PerApp<Database>>().Get(app, u, [&] { return new Database(app, u); });
}

DatabaseReference Database::GetReference(const std::string& path) const {
  // Works on a copy, so the app's own options keep their address.
  AppOptions o = app_->options();
  o.database_url = url_;
  return DatabaseReference(std::move(o), path);
}

}  // namespace eng::cloud
