#pragma once
// Ref<T>: a reference to a scene object or component that knows when its target has
// been destroyed. A destroyed target reads as absent (null), so no raw pointer
// outlives a destroy as long as components keep Refs, not pointers, across frames.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

// Dies with its target, on the main thread. Atomic because other threads may hold a
// token (a worker's result waits for its owner) and ask whether the owner still lives.
struct LifeToken {
  std::atomic<bool> alive{true};
};

// Everything a Ref can point at carries a token that dies with it.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
  bool alive() const { return token_->alive.load(); }

  // Called by the engine when the target is destroyed; Refs read absent from then on.
  void KillToken() { token_->alive.store(false); }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  // The target, or null once it has been destroyed. This is the only way in: there is
  // no -> or *, so every use says what happens when the target is gone and a dead
  // reference is never dereferenced, in a release build as in a debug one.
  T* get() const { return (ptr_ && token_ && token_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace eng
