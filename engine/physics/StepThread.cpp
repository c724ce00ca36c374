/*
 * Passes jobs through a single slot guarded by one mutex: Start() fills it and wakes the worker,
 * which empties it, runs the job unlocked and then signals Wait().
 */
#include "engine/physics/StepThread.h"

#include "engine/core/WorkerPool.h"

namespace eng {

StepThread::StepThread() {
  if (WorkerPool::Cores() > 1) thread_ = std::thread([this] { Work(); });
}

StepThread::~StepThread() {
  // A job still pending must end first: Work() tests stop_ before it takes a job and would drop
  // it.
  Wait();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StepThread::Start(std::function<void()> job) {
  Wait();
  if (!thread_.joinable()) {
    // Run inline, the job leaves busy_ and finished_ false.
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    pending_ = true;
    finished_->store(false, std::memory_order_relaxed);
    busy_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

void StepThread::Wait() {
  if (!busy_.load(std::memory_order_acquire)) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !pending_; });
  }
  busy_.store(false, std::memory_order_release);
}

void StepThread::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    std::function<void()> job = std::move(job_);
    lock.unlock();
    job();
    lock.lock();
    // Cleared after the job returns, not when it is taken, so Wait() covers the whole run.
    pending_ = false;
    finished_->store(true, std::memory_order_release);
    done_.notify_all();
  }
}

}  // namespace eng
