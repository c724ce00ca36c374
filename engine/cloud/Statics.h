#pragma once
// The layer's process-wide state: each piece is made once, never destroyed (a worker
// may still reach it at exit), and emptied by its Reset() with the process statics.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/SceneTree.h"

namespace eng::cloud {

template <class T>
T& ProcessStatic() {
  static T* t = [] {
    auto* p = new T();
    RegisterStaticReset([p] { p->Reset(); });
    return p;
  }();
  return *t;
}

class App;

// One instance of a per-app service (database, storage) for each app and address.
template <class T>
struct PerApp {
  std::mutex m;
  std::map<std::pair<const App*, std::string>, std::unique_ptr<T>> all;
  void Reset() {
    std::lock_guard lock(m);
    all.clear();
  }
  template <class Make>
  T* Get(const App* app, const std::string& url, Make make) {
    std::lock_guard lock(m);
    auto& slot = all[{app, url}];
    if (!slot) slot.reset(make());
    return slot.get();
  }
};

}  // namespace eng::cloud
