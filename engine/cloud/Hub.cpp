#include "engine/cloud/Hub.h"

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/cloud/Statics.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Threads.h"

namespace eng::cloud::hub {
namespace {

// Set only on the hub's own threads, so OnMainThread is true on every other thread.
thread_local bool t_isWorker = false;

struct Worker {
  std::thread thread;
  std::atomic<bool> finished{false};
};

struct Mail {
  std::shared_ptr<const LifeToken> owner;
  std::function<void()> fn;
};

class Hub final : public StopFlag {
 public:
  bool stopped() const override { return stop_.load(); }
  bool SleepFor(std::chrono::milliseconds d) const override {
    std::unique_lock lock(sleepMutex_);
    return !sleepCv_.wait_for(lock, d, [this] { return stop_.load(); });
  }

  // Queued, and taken up by at most kMaxWorkers threads at once (a list of 300 apps
  // asks for 300 thumbnails; they wait their turn instead of each taking a thread).
  void Run(std::function<void(const StopFlag&)> work) {
    if constexpr (!kThreads) {
      RunInline(work);
      return;
    }
    std::lock_guard lock(workersMutex_);
    Reap();
    queue_.push_back(std::move(work));
    if (busy_ < int(workers_.size()) || int(workers_.size()) >= kMaxWorkers) return;  // one is free or will be
    auto& w = workers_.emplace_back();
    Worker* wp = &w;
    w.thread = std::thread([this, wp] {
      t_isWorker = true;
      Take(wp);
    });
  }

  void Post(Mail m) {
    std::lock_guard lock(mailMutex_);
    mail_.push_back(std::move(m));
  }

  void Drain() {
    std::vector<Mail> mail;
    {
      std::lock_guard lock(mailMutex_);
      // Taken out under the lock and run without it, so a callback may post again. Such mail waits
      // for the next drain.
      mail.swap(mail_);
    }
    for (auto& m : mail)
      if (!m.owner || m.owner->alive) m.fn();
  }

  void Reset() { Stop(); }
  // Work still queued when the layer stops still runs, at once: it sees the stop and
  // gives up (cancelling its promise, which lets go of what waits on it).
  void Stop() {
    {
      std::lock_guard lock(sleepMutex_);
      stop_ = true;
    }
    sleepCv_.notify_all();
    std::list<Worker> all;
    {
      std::lock_guard lock(workersMutex_);
      all.swap(workers_);
      // The workers joined below run what is queued; busy_ falls back to 0 as they finish.
    }
    for (auto& w : all)
      if (w.thread.joinable()) w.thread.join();
    {
      std::lock_guard lock(mailMutex_);
      mail_.clear();
    }
    ++stops_;
    stop_ = false;
  }

  // The pump token lives inside the posted pump; when the engine drops its queue the
  // token goes with it and the next EnsurePump posts a new pump.
  std::weak_ptr<int> pump;
  std::atomic<unsigned> stops_{0};

  // Without threads the work runs at once, as on a worker: its results still reach the
  // game through the mailbox at a later frame. A wait is never slept (it would stop
  // the page), so a watch reads its node once and a retry is not made.
  void RunInline(const std::function<void(const StopFlag&)>& work) {
    struct NoWaiting final : StopFlag {
      const StopFlag& outer;
      explicit NoWaiting(const StopFlag& o) : outer(o) {}
      bool stopped() const override { return outer.stopped(); }
      bool SleepFor(std::chrono::milliseconds) const override { return false; }
    } flag(*this);
    const bool wasWorker = t_isWorker;
    t_isWorker = true;
    work(flag);
    t_isWorker = wasWorker;
  }

 private:
  static constexpr int kMaxWorkers = 6;

  // A worker's loop: the queued work, one after another, until there is none.
  void Take(Worker* wp) {
    std::unique_lock lock(workersMutex_);
    while (!queue_.empty()) {
      auto work = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      work(*this);
      work = nullptr;
      lock.lock();
      --busy_;
    }
    wp->finished = true;
  }

  // The caller holds workersMutex_. The joins are short, as finished is the last thing a worker
  // sets.
  void Reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::atomic<bool> stop_{false};
  mutable std::mutex sleepMutex_;
  mutable std::condition_variable sleepCv_;
  std::mutex workersMutex_;
  std::list<Worker> workers_;
  std::deque<std::function<void(const StopFlag&)>> queue_;
  int busy_ = 0;  // workers running a piece of work
  std::mutex mailMutex_;
  std::vector<Mail> mail_;
};

Hub& H() {
  static Hub& hub = [&]() -> Hub& {
    Hub& h = ProcessStatic<Hub>();
    // Workers are stopped and joined before the statics they log through go away.
    std::atexit([] { ProcessStatic<Hub>().Stop(); });
    return h;
  }();
  return hub;
}

void PostPump(std::shared_ptr<int> token) {
  SceneTree* e = SceneTree::TryGet();
  // Without an engine the token is released here, pump expires, and a later EnsurePump can start
  // again.
  if (!e) return;
  // The pump belongs to the process: its token never dies.
  static const auto process = std::make_shared<const LifeToken>();
  e->PostToMain(process, [token = std::move(token)]() mutable {
    H().Drain();
    PostPump(std::move(token));
  });
}

}  // namespace

void RunOnWorker(std::function<void(const StopFlag&)> work) { H().Run(std::move(work)); }

void DeliverToMain(std::shared_ptr<const LifeToken> owner, std::function<void()> fn) {
  H().Post({std::move(owner), std::move(fn)});
}

bool OnMainThread() { return !t_isWorker; }

void EnsurePump() {
  if (t_isWorker) return;
  Hub& h = H();
  // A live token means a pump is already queued; a second one would drain the mailbox twice.
  if (!h.pump.expired() || !SceneTree::TryGet()) return;
  auto token = std::make_shared<int>(0);
  h.pump = token;
  PostPump(std::move(token));
}

void Shutdown() { H().Stop(); }
void DrainNow() { H().Drain(); }
unsigned Stops() { return H().stops_.load(); }

}  // namespace eng::cloud::hub
