#include "engine/core/BackgroundWork.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace eng::background {

namespace {

constexpr int kThreads = 2;

struct Pool {
  std::mutex m;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> threads;
  bool stopping = false;
};

// Never destroyed: a piece still queued at exit without Finish() must not meet a pool
// that is being torn down.
Pool& P() {
  static Pool* p = new Pool;
  return *p;
}

void RunOne(std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Log::Error(std::string("A background task failed: ") + e.what());
  } catch (...) {
    Log::Error("A background task failed");
  }
}

void Worker() {
  Pool& p = P();
  std::unique_lock lock(p.m);
  while (true) {
    p.wake.wait(lock, [&] { return p.stopping || !p.queue.empty(); });
    if (p.queue.empty()) {  // stopping, and nothing left
      lock.unlock();
      SDL_TLSCleanup();  // the error text SDL keeps for this thread, which SDL did not start
      return;
    }
    std::function<void()> work = std::move(p.queue.front());
    p.queue.pop_front();
    lock.unlock();
    RunOne(work);
    work = nullptr;  // what it holds goes on this thread, before the next piece
    lock.lock();
  }
}

}  // namespace

void Run(std::function<void()> work) {
  Pool& p = P();
  {
    std::lock_guard lock(p.m);
    if (!p.stopping) {
      try {
        while (int(p.threads.size()) < kThreads) p.threads.emplace_back(Worker);
      } catch (const std::exception&) {
        // No thread to be had: whatever threads there are take it, or the caller does below.
      }
      if (!p.threads.empty()) {
        p.queue.push_back(std::move(work));
        p.wake.notify_one();
        return;
      }
    }
  }
  RunOne(work);
}

void Finish() {
  Pool& p = P();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(p.m);
    p.stopping = true;
    threads.swap(p.threads);
  }
  p.wake.notify_all();
  for (auto& t : threads) t.join();
  std::lock_guard lock(p.m);
  p.stopping = false;
}

}  // namespace eng::background
