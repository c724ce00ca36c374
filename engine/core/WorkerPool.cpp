#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <atomic>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Threads.h"

namespace eng {

namespace {
// Every thread of the process allocates from the one heap. The C library would give
// each thread that allocates a heap of its own, and much of what is freed in those
// stays resident: the helpers, the physics, audio and SDL threads together held
// several megabytes more at a mission's peak. The game's threads allocate rarely
// (each keeps a small cache of its own in front of the heap), so they seldom wait for
// one another on it. Set before main, so before any thread starts.
//
// Blocks of a quarter of a megabyte or more (decoded pictures, their scaled copies,
// sound buffers) are mapped on their own and given back whole when freed. Left to
// itself the C library raises that bound to the size of each such block freed, and
// from then on carves them from the heap, where the holes they leave stay resident:
// missions' peaks drawn were 4 to 7 MB higher, the main scene's after an hour of
// play up to 6 MB.
#if defined(__GLIBC__)
[[maybe_unused]] const bool kOneHeap = mallopt(M_ARENA_MAX, 1) == 1;
[[maybe_unused]] const bool kBigBlocksMapped = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
#endif
}  // namespace

WorkerPool::WorkerPool(int threads) {
  if constexpr (kThreads)
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  // A batch handed over while waiting may still sleep in the queue.
  wake_.notify_all();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Jobs handed over and never waited for still run before the helpers stop.
    done_.wait(lock, [&] { return queue_.empty() || threads_.empty(); });
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  // Without helpers nothing was ever queued; with them, the queue drained above.
}

int WorkerPool::Cores() {
  if constexpr (!kThreads) return 1;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, HardwareThreads());
}

namespace {
std::atomic<void (*)()> helperExit{nullptr};
// What this thread waits on while it hands work over (WhileWaiting), if anything.
thread_local WorkerPool::DoneFlag waitingOn;

std::unique_ptr<WorkerPool>& SharedPool() {
  // The frame is drawn while the physics thread steps, so a core is left to it, and
  // no more than three helpers: more draw a frame only a little faster, while every
  // core kept busy drawing slows the step beside it. Two cores still get a helper, so
  // that a picture decoded or written in the background never holds up a frame.
  static std::unique_ptr<WorkerPool> pool = [] {
    const int cores = WorkerPool::Cores();
    return std::make_unique<WorkerPool>(cores < 2 ? 0 : std::clamp(cores - 2, 1, 3));
  }();
  return pool;
}
}  // namespace

WorkerPool& WorkerPool::Shared() { return *SharedPool(); }

void WorkerPool::SetHelperExit(void (*atExit)()) { helperExit.store(atExit); }

void WorkerPool::ResizeShared(int threads) {
  auto& pool = SharedPool();
  pool.reset();  // its helpers finish what is left and stop before the new ones start
  pool = std::make_unique<WorkerPool>(threads);
}

void WorkerPool::RunOne(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Batch>& b) {
  const std::size_t i = b->next++;
  if (b->next == b->count) {
    auto it = std::find(queue_.begin(), queue_.end(), b);
    if (it != queue_.end()) queue_.erase(it);
  }
  lock.unlock();
  b->fn(i);
  lock.lock();
  if (++b->finished == b->count) done_.notify_all();
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) {
      lock.unlock();
      if (void (*atExit)() = helperExit.load()) atExit();
      return;
    }
    const std::shared_ptr<Batch> b = queue_.front();
    RunOne(lock, b);
  }
}

WorkerPool::WhileWaiting::WhileWaiting(DoneFlag otherDone) : outer_(std::move(waitingOn)) {
  waitingOn = std::move(otherDone);
}

WorkerPool::WhileWaiting::~WhileWaiting() { waitingOn = std::move(outer_); }

std::shared_ptr<WorkerPool::Batch> WorkerPool::Push(std::size_t n, std::function<void(std::size_t)> fn) {
  auto b = std::make_shared<Batch>();
  b->fn = std::move(fn);
  b->count = n;
  if (waitingOn && !waitingOn->load(std::memory_order_acquire)) b->wakeWhen = waitingOn;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(b);
  }
  if (b->wakeWhen) return b;
  if (n == 1) wake_.notify_one();
  else wake_.notify_all();
  return b;
}

void WorkerPool::Finish(const std::shared_ptr<Batch>& b) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (b->next < b->count) {
    // Handed over while waiting: the helpers join in once the other work is done.
    if (b->wakeWhen && b->wakeWhen->load(std::memory_order_acquire)) {
      b->wakeWhen.reset();
      if (b->count - b->next > 1) wake_.notify_all();
    }
    RunOne(lock, b);
  }
  done_.wait(lock, [&] { return b->finished == b->count; });
}

void WorkerPool::ForEach(std::size_t n, const std::function<void(std::size_t)>& fn, bool spread) {
  if (n == 0) return;
  if (!spread || threads_.empty() || n == 1) {
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  Finish(Push(n, [&fn](std::size_t i) { fn(i); }));
}

void WorkerPool::Start(std::size_t n, std::function<void(std::size_t)> fn) {
  Wait();
  if (n == 0) return;
  if (threads_.empty()) {
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  started_ = Push(n, std::move(fn));
}

void WorkerPool::Wait() {
  if (!started_) return;
  Finish(started_);
  started_.reset();
}

WorkerPool::Job WorkerPool::Submit(std::function<void()> job) {
  if (threads_.empty()) {
    job();
    auto b = std::make_shared<Batch>();
    b->count = b->next = b->finished = 1;
    return Job(this, std::move(b));
  }
  return Job(this, Push(1, [job = std::move(job)](std::size_t) { job(); }));
}

void WorkerPool::Job::Wait() {
  if (batch_) pool_->Finish(batch_);
}

bool WorkerPool::Job::done() const {
  if (!batch_) return true;
  std::lock_guard<std::mutex> lock(pool_->mutex_);
  return batch_->finished == batch_->count;
}

}  // namespace eng
