#include "engine/physics/StepThread.h"

#include <chrono>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/core/Threads.h"

namespace eng {

namespace {
// How long a caller spins for the job to end, and a primed thread for the job to
// come, before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until `flag` is set or kSpin has passed; returns the flag.
bool SpinFor(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (!flag.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
    for (int i = 0; i < 64; ++i) Relax();
  return flag.load(std::memory_order_acquire);
}
}  // namespace

StepThread::StepThread() {
  if (HardwareThreads() > 1) {
    thread_ = std::thread([this] { Work(); });
  }
}

StepThread::~StepThread() {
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
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    pending_ = true;
    finished_.store(false, std::memory_order_relaxed);
    busy_.store(true, std::memory_order_release);
    handed_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

void StepThread::Prime() {
  if (!thread_.joinable() || busy()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    primed_ = true;
  }
  wake_.notify_one();
}

void StepThread::Wait() {
  if (!busy_.load(std::memory_order_acquire)) return;
  if (!SpinFor(finished_)) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !pending_; });
  }
  busy_.store(false, std::memory_order_release);
}

void StepThread::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || pending_ || primed_; });
    if (stop_) return;
    if (!pending_) {
      // Primed: a job is on its way; waiting for it awake saves the wake-up.
      primed_ = false;
      lock.unlock();
      SpinFor(handed_);
      lock.lock();
      if (!pending_) continue;
    }
    handed_.store(false, std::memory_order_relaxed);
    std::function<void()> job = std::move(job_);
    lock.unlock();
    job();
    lock.lock();
    pending_ = false;
    finished_.store(true, std::memory_order_release);
    done_.notify_all();
  }
}

}  // namespace eng
