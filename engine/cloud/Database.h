#pragma once
// The realtime database of an app instance: references to node paths and value
// listeners. A listener hears the node's current value once and then every change, as
// raw JSON text (none: the node has no value) or as an error with a message, on the
// main thread, until its registration ends or its owner dies.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/cloud/App.h"
#include "engine/core/Ref.h"

namespace eng::cloud {

struct DataSnapshot {
  std::optional<std::string> json;  // the node's value as JSON text; none without a value
  bool exists() const { return json.has_value(); }
  const std::string& GetRawJsonValue() const {
    static const std::string empty;
    return json ? *json : empty;
  }
};

struct ValueChangedEvent {
  bool hasError = false;
  std::string errorMessage;
  DataSnapshot snapshot;
};

// Ends the listening when removed or destroyed; nothing is delivered after that.
class ListenerRegistration {
 public:
  struct State;
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::shared_ptr<State> s) : state_(std::move(s)) {}
  ListenerRegistration(ListenerRegistration&&) noexcept = default;
  ListenerRegistration& operator=(ListenerRegistration&& o) noexcept;
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;
  ~ListenerRegistration() { Remove(); }
  void Remove();
  bool active() const;

 private:
  std::shared_ptr<State> state_;
};

class DatabaseReference {
 public:
  DatabaseReference(AppOptions app, std::string path) : app_(std::move(app)), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // Main thread. `owner` (may be null) must be alive when a value is handed over.
  [[nodiscard]] ListenerRegistration AddValueListener(std::function<void(const ValueChangedEvent&)> listener,
                                                      std::shared_ptr<const LifeToken> owner);

 private:
  AppOptions app_;  // with the address this reference talks to
  std::string path_;
};

class Database {
 public:
  // The database of `app` at `url` (the app's own address when empty).
  static Database* GetInstance(const App* app, const std::string& url = {});
  DatabaseReference GetReference(const std::string& path) const;
  const std::string& url() const { return url_; }

 private:
  Database(const App* app, std::string url) : app_(app), url_(std::move(url)) {}
  const App* app_;
  std::string url_;
};

}  // namespace eng::cloud
