#pragma once
// Frame tasks: C++20 coroutines owned by a component.
//
//   eng::Task Blink() { for (;;) { Toggle(); co_await eng::Seconds{0.5f}; } }
//   StartCoroutine(Blink());
//
// The first segment runs at once inside StartCoroutine; later segments run in the
// frame-task phase of the frame loop. A task started during that phase is first
// resumed in the next frame. Tasks die with their component and stop when its object
// is deactivated. g++ 12: keep each co_await a statement of its own and pass
// coroutine parameters by value.
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/core/Compat.h"

namespace eng {

struct NextFrame {};
struct Seconds {
  float seconds;
};

struct TaskState {
  enum class Wait { None, Frame, Time } wait = Wait::None;
  double wakeTime = 0;
  bool stopped = false;
  bool done = false;
};

class Task {
 public:
  struct promise_type {
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      state->done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(Seconds s);
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
  Task(Task&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> Release() {
    auto h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  std::coroutine_handle<promise_type> h_;
};

// A handle to a started task; stopping a finished or dead task does nothing.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::weak_ptr<TaskState> s) : state_(std::move(s)) {}
  bool Running() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopped;
  }
  void Stop() const {
    if (auto s = state_.lock()) s->stopped = true;
  }
  bool Valid() const { return !state_.expired(); }

 private:
  std::weak_ptr<TaskState> state_;
};

}  // namespace eng
