#include "engine/render/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/Threads.h"

namespace eng {

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

namespace {
std::unique_ptr<WorkerPool>& DrawingPool() {
  // The frame is drawn while the physics thread steps, so a core is left to it, and
  // no more than three helpers: more draw a frame only a little faster, while every
  // core kept busy drawing slows the step beside it. bench_dirt's drawing_helpers
  // table measures both, with pools of three, five and seven helpers in one run.
  static std::unique_ptr<WorkerPool> pool =
      std::make_unique<WorkerPool>(std::clamp(HardwareThreads() - 2, 0, 3));
  return pool;
}
}  // namespace

WorkerPool& WorkerPool::Drawing() { return *DrawingPool(); }

void WorkerPool::ResizeDrawing(int threads) {
  auto& pool = DrawingPool();
  pool.reset();  // its helpers finish what is left and stop before the new ones start
  pool = std::make_unique<WorkerPool>(threads);
}

// Takes indices until none are left; the caller holds the lock.
void WorkerPool::Drain() {
  while (next_ < count_) {
    const std::size_t i = next_++;
    const auto* fn = fn_;
    mutex_.unlock();
    (*fn)(i);
    mutex_.lock();
    if (++finished_ == count_) done_.notify_all();
  }
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::uint64_t seen = 0;
  while (true) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_) return;
    seen = round_;
    Drain();
  }
}

void WorkerPool::ForEach(std::size_t n, const std::function<void(std::size_t)>& fn, bool spread) {
  if (n == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  WaitLocked(lock);
  if (!spread || threads_.empty() || n == 1) {
    lock.unlock();
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  Begin(n, &fn);
  WaitLocked(lock);
}

void WorkerPool::Start(std::size_t n, std::function<void(std::size_t)> fn) {
  if (n == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  WaitLocked(lock);
  if (threads_.empty()) {
    lock.unlock();
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  started_ = std::move(fn);
  Begin(n, &started_);
}

void WorkerPool::Begin(std::size_t n, const std::function<void(std::size_t)>* fn) {
  fn_ = fn;
  count_ = n;
  next_ = 0;
  finished_ = 0;
  pending_ = true;
  ++round_;
  wake_.notify_all();
}

void WorkerPool::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitLocked(lock);
}

void WorkerPool::WaitLocked(std::unique_lock<std::mutex>& lock) {
  if (!pending_) return;
  Drain();
  done_.wait(lock, [&] { return finished_ == count_; });
  pending_ = false;
  fn_ = nullptr;
  count_ = 0;
  next_ = 0;
  started_ = nullptr;
}

}  // namespace eng
