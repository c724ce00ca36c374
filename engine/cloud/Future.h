#pragma once
// The cloud layer's asynchronous results. A Future is finished once, by its Promise,
// as completed (with a value), faulted (with a message) or cancelled. A continuation
// runs on the thread that finishes the future, or at once on the caller's thread when
// it is already finished; it must therefore touch no scene object. Results meant for
// the game are delivered on the main thread instead (see Hub.h).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng::cloud {

enum class FutureStatus { Pending, Completed, Faulted, Cancelled };

struct Unit {};

template <class T>
class Promise;

template <class T>
class Future {
 public:
  Future() = default;

  FutureStatus status() const {
    if (!s_) return FutureStatus::Cancelled;
    std::lock_guard lock(s_->m);
    return s_->status;
  }
  bool IsCompleted() const { return status() == FutureStatus::Completed; }
  bool IsFaulted() const { return status() == FutureStatus::Faulted; }
  bool IsCanceled() const { return status() == FutureStatus::Cancelled; }
  bool done() const { return status() != FutureStatus::Pending; }
  // The value of a completed future; none otherwise.
  std::optional<T> result() const {
    if (!s_) return std::nullopt;
    std::lock_guard lock(s_->m);
    return s_->value;
  }
  std::string error() const {
    if (!s_) return {};
    std::lock_guard lock(s_->m);
    return s_->error;
  }

  // Runs `fn(*this)` once this future is finished; the returned future completes when
  // `fn` has returned (it finishes on the same thread).
  Future<Unit> ContinueWith(std::function<void(const Future<T>&)> fn) const;

 private:
  friend class Promise<T>;
  struct State {
    std::mutex m;
    FutureStatus status = FutureStatus::Pending;
    std::optional<T> value;
    std::string error;
    std::vector<std::function<void()>> continuations;
  };
  explicit Future(std::shared_ptr<State> s) : s_(std::move(s)) {}
  std::shared_ptr<State> s_;
};

template <class T>
class Promise {
 public:
  Promise() : s_(std::make_shared<typename Future<T>::State>()) {}
  Future<T> future() const { return Future<T>(s_); }
  void Complete(T value) { Finish(FutureStatus::Completed, std::move(value), {}); }
  void Fail(std::string message) { Finish(FutureStatus::Faulted, std::nullopt, std::move(message)); }
  void Cancel() { Finish(FutureStatus::Cancelled, std::nullopt, {}); }

 private:
  void Finish(FutureStatus st, std::optional<T> value, std::string error) {
    std::vector<std::function<void()>> run;
    {
      std::lock_guard lock(s_->m);
      if (s_->status != FutureStatus::Pending) return;  // finished once only
      s_->status = st;
      s_->value = std::move(value);
      s_->error = std::move(error);
      run.swap(s_->continuations);
    }
    for (auto& fn : run) fn();
  }
  std::shared_ptr<typename Future<T>::State> s_;
};

template <class T>
Future<Unit> Future<T>::ContinueWith(std::function<void(const Future<T>&)> fn) const {
  Promise<Unit> next;
  Future<T> self = *this;
  auto run = [self, fn = std::move(fn), next]() mutable {
    if (fn) fn(self);
    next.Complete(Unit{});
  };
  if (!s_) {
    run();
    return next.future();
  }
  {
    std::lock_guard lock(s_->m);
    if (s_->status == FutureStatus::Pending) {
      s_->continuations.push_back(std::move(run));
      return next.future();
    }
  }
  run();
  return next.future();
}

// A future already finished with `value`.
template <class T>
Future<T> Completed(T value) {
  Promise<T> p;
  p.Complete(std::move(value));
  return p.future();
}

}  // namespace eng::cloud
