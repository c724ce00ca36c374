#include "engine/core/BackgroundWork.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/WorkerPool.h"

namespace eng::background {

namespace {

std::mutex g_mutex;
std::condition_variable g_done;
int g_pending = 0;  // pieces asked for and not yet done

void RunOne(std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Log::Error(std::string("A background task failed: ") + e.what());
  } catch (...) {
    Log::Error("A background task failed");
  }
}

}  // namespace

void Run(std::function<void()> work) {
  {
    std::lock_guard lock(g_mutex);
    ++g_pending;
  }
  WorkerPool::Shared().Submit([work = std::move(work)]() mutable {
    RunOne(work);
    work = nullptr;  // what it holds goes on this thread, before the piece counts as done
    std::lock_guard lock(g_mutex);
    if (--g_pending == 0) g_done.notify_all();
  });
}

void Finish() {
  std::unique_lock lock(g_mutex);
  g_done.wait(lock, [] { return g_pending == 0; });
}

}  // namespace eng::background
