#pragma once
// A few threads that share out pieces of one piece of drawing: ForEach(n, fn) runs
// fn(0) .. fn(n - 1), each exactly once, on the pool's threads and the caller's, and
// returns when all are done. Which thread runs which index is left to chance, so fn
// must write only what its own index owns; the result is then the same as a plain loop.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
 public:
  // `threads` helpers beside the caller (0: the caller does everything).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // One pool for drawing: a helper per core beyond the caller's and the physics
  // thread's, at most three (WorkerPool.cpp says why no more).
  static WorkerPool& Drawing();
  // Replaces the drawing pool by one of `threads` helpers (benchmarks compare sizes).
  // Main thread, between frames: no round may be running.
  static void ResizeDrawing(int threads);

  int threads() const { return int(threads_.size()); }
  // Not re-entrant: fn must not call ForEach on the same pool. With `spread` false
  // the caller runs them all (waking the threads costs more than a little work).
  void ForEach(std::size_t n, const std::function<void(std::size_t)>& fn, bool spread = true);
  // The same, left to the helpers while the caller goes on: Wait() helps with what is
  // left and returns once all are done. A ForEach or Start meanwhile waits first. With
  // no helpers Start runs them all at once.
  void Start(std::size_t n, std::function<void(std::size_t)> fn);
  void Wait();

 private:
  void Work();
  void Drain();
  // A round of n for the helpers; the caller holds the lock and no round is pending.
  void Begin(std::size_t n, const std::function<void(std::size_t)>* fn);
  // The pending round done, the caller helping; nothing when none is pending.
  void WaitLocked(std::unique_lock<std::mutex>& lock);
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* fn_ = nullptr;
  std::function<void(std::size_t)> started_;  // what Start left running
  bool pending_ = false;  // a round was begun and not yet waited for
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::uint64_t round_ = 0;
  bool stop_ = false;
};

}  // namespace eng
