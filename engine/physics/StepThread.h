#pragma once
// One thread that runs one job at a time beside the thread that hands it over: the
// world's Box2D step while the caller draws the frame. Start() hands a job over and
// returns at once; Wait() returns once it is done. Both sides sleep while they wait
// (a condition variable; nothing spins). With a single core, or in a build without
// threads (see engine/core/WorkerPool.h), there is no thread: Start() runs the job
// there and then.
#include <atomic>
#include <memory>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/WorkerPool.h"

namespace eng {

class StepThread {
 public:
  StepThread();
  ~StepThread();
  StepThread(const StepThread&) = delete;
  StepThread& operator=(const StepThread&) = delete;

  void Start(std::function<void()> job);
  void Wait();
  // A job handed over and not yet waited for.
  bool busy() const { return busy_.load(std::memory_order_acquire); }
  // The job handed over last has run on the thread (whether waited for or not).
  bool finished() const { return finished_->load(std::memory_order_acquire); }
  WorkerPool::DoneFlag finishedFlag() const { return finished_; }
  // A thread of its own (more than one core): Start() returns before the job ends.
  bool threaded() const { return thread_.joinable(); }

 private:
  void Work();
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> job_;
  bool pending_ = false, stop_ = false;
  std::atomic<bool> busy_{false};
  // The job handed over last has run.
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace eng
