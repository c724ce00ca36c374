#pragma once
// The two single-instance bases of the game's managers.
//
// MonoSingleton<T>: a manager that is a scene component. Instance finds the first
// one on an active object of the loaded scene, or adds one to an object named after
// the type (created when missing). The cache reads absent once its object is gone,
// so the next access after a scene change finds or creates a new one. After the
// application-quit notification Instance is null.
//
// Singleton<T>: a plain manager created once through its non-public constructor and
// kept for the process. A class with a public constructor is refused on every access.
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace kr {

template <class T>
class MonoSingleton : public eng::Component {
 public:
  static T* Instance() {
    State& s = S();
    if (s.appIsClosing) return nullptr;
    std::lock_guard lock(s.syncobj);
    if (!s.instance) {
      eng::Engine& e = eng::Engine::Get();
      std::vector<T*> found = e.FindObjectsOfType<T>();
      if (!found.empty()) s.instance = found.front();
      if (found.size() > 1)
        eng::Log::Error(std::string("There is more than one ") + T::kTypeName + " in the scene.");
      if (!s.instance) {
        eng::Object* o = e.Find(T::kTypeName);
        if (!o) o = e.CreateObject(T::kTypeName);
        s.instance = o->AddComponent<T>();
      }
    }
    return s.instance.get();
  }
  static bool appIsClosing() { return S().appIsClosing; }

 protected:
  // The quit step: from now on Instance yields null for this type.
  void OnApplicationQuit() override { S().appIsClosing = true; }

 private:
  struct State {
    eng::Ref<T> instance;
    std::recursive_mutex syncobj;  // an Awake reached through Instance may ask again
    bool appIsClosing = false;
    State() {
      eng::RegisterStaticReset([this] {
        instance.reset();
        appIsClosing = false;
      });
    }
  };
  static State& S() {
    static State s;
    return s;
  }
};

// Raised by Singleton<T> for a class whose constructor is public.
class InvalidOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class T>
class Singleton {
 public:
  static T* Instance() {
    T* p = S().instance.load(std::memory_order_seq_cst);
    if (!p) {
      CreateInstance();
      p = S().instance.load(std::memory_order_seq_cst);
    }
    return p;
  }

 protected:
  Singleton() = default;
  virtual ~Singleton() = default;

 private:
  struct State {
    std::mutex syncobj;
    std::atomic<T*> instance{nullptr};
    State() {
      eng::RegisterStaticReset([this] { delete instance.exchange(nullptr); });
    }
  };
  static State& S() {
    static State s;
    return s;
  }
  // Access through a helper the derived class befriends: `friend class kr::Singleton<T>;`.
  static void CreateInstance() {
    std::lock_guard lock(S().syncobj);
    if (S().instance.load()) return;
    if constexpr (std::is_default_constructible_v<T>) {
      throw InvalidOperation(std::string(T::kTypeName) +
                             " has at least one accesible ctor making it impossible to enforce singleton behaviour");
    } else {
      S().instance.store(new T());
    }
  }
};

}  // namespace kr
