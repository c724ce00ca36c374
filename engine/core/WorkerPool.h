#pragma once
// The engine's one pool of helper threads; the physics step thread runs beside it.
// Every piece of work off the main thread other than the step goes through it:
//   ForEach(n, fn)     fn(0) .. fn(n - 1), each exactly once, on the helpers and the
//                      caller, returning when all are done (pieces of one drawing);
//   Start / Wait       the same left running while the caller goes on;
//   Submit(fn) / Wait  one job (a file decoded, a picture written) on a helper;
//                      engine/core/BackgroundWork.h hands its pieces over so.
// Which thread runs which index is left to chance, so fn must write only what its own
// index owns; the result is then the same as a plain loop. Nothing sleeps awake: idle
// helpers wait on a condition variable.
//
// A thread that waits on other work anyway (the engine draws a frame while the
// physics step runs beside it, WhileWaiting) does not wake the helpers for what it
// hands over: it runs the pieces itself until that other work is done, and wakes them
// for the rest only then. A helper woken costs CPU time of its own, and the pieces it
// takes travel between cores, for a frame that would end no sooner.
//
// Without helpers (one core, or a build without threads: kThreads in
// engine/core/Threads.h) every piece runs on the caller, inline: ForEach and Start as plain loops,
// Submit there and then.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
  struct Batch;

 public:
  // `threads` helpers beside the caller (0, or any number without threads: none).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The engine's pool: a helper per core beyond the caller's and the physics thread's,
  // at most three (bench_dirt's drawing_helpers table measures why no more), and one
  // with two cores. Made on first use, process-wide.
  static WorkerPool& Shared();
  // Replaces the shared pool by one of `threads` helpers (benchmarks compare sizes).
  // Main thread, between frames: no work may be running.
  static void ResizeShared(int threads);
  // The cores this process may run on (its CPU affinity: `taskset` counts), at least
  // one; one in a build without threads.
  static int Cores();

  // Run by every helper of every pool on its own thread as it stops, once set (null:
  // nothing). The platform sets it to let go of what a library keeps for threads it
  // did not start (engine/platform/HelperThreads.h). Any thread.
  static void SetHelperExit(void (*atExit)());

  int threads() const { return int(threads_.size()); }

  // Set once the other work is done. Shared, so that a round handed over and still
  // queued can ask it after whatever owns the work is gone.
  using DoneFlag = std::shared_ptr<const std::atomic<bool>>;
  // While it lives, the work this thread hands any pool is run here alone until
  // `otherDone` is set, then shared with the helpers (see above). Scoped; they nest.
  class WhileWaiting {
   public:
    explicit WhileWaiting(DoneFlag otherDone);
    ~WhileWaiting();
    WhileWaiting(const WhileWaiting&) = delete;
    WhileWaiting& operator=(const WhileWaiting&) = delete;

   private:
    DoneFlag outer_;
  };

  // With `spread` false the caller runs them all (waking the helpers costs more than a
  // little work). fn may itself use the pool.
  void ForEach(std::size_t n, const std::function<void(std::size_t)>& fn, bool spread = true);
  // ForEach left to the helpers while the caller goes on: Wait() helps with what is
  // left and returns once all are done. A second Start waits for the first.
  void Start(std::size_t n, std::function<void(std::size_t)> fn);
  void Wait();

  // One job handed to a helper. Wait() returns once it has run (running it on the
  // caller if no helper has taken it yet); a Job let go unwaited still runs.
  class Job {
   public:
    Job() = default;
    void Wait();
    bool done() const;

   private:
    friend class WorkerPool;
    Job(WorkerPool* pool, std::shared_ptr<Batch> batch) : pool_(pool), batch_(std::move(batch)) {}
    WorkerPool* pool_ = nullptr;
    std::shared_ptr<Batch> batch_;
  };
  Job Submit(std::function<void()> job);

 private:
  struct Batch {
    std::function<void(std::size_t)> fn;
    std::size_t count = 0, next = 0, finished = 0;
    // Set for a batch handed over while waiting: the helpers are woken for it once
    // this is set (or a helper awake anyway takes pieces of it).
    DoneFlag wakeWhen;
  };
  void Work();
  // Queues a batch and wakes the helpers for it, unless this thread is waiting on
  // other work (WhileWaiting).
  std::shared_ptr<Batch> Push(std::size_t n, std::function<void(std::size_t)> fn);
  // Runs what is left of `b` here, then waits for the pieces the helpers took.
  void Finish(const std::shared_ptr<Batch>& b);
  // Takes and runs one index of the front batch; the caller holds the lock.
  void RunOne(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Batch>& b);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::shared_ptr<Batch>> queue_;  // batches with indices not yet taken
  std::shared_ptr<Batch> started_;            // what Start left running
  bool stop_ = false;
};

}  // namespace eng
