#pragma once
// Where the cloud layer's threads meet the game. Network and file work runs on worker
// threads; a finished result waits in the hub's mailbox until the main thread takes
// it at the start of a frame (a pump posted to the engine's main-thread queue), and it
// is handed over only while its owner is alive. Workers never touch the engine, so a
// worker that finishes after its engine is gone leaves nothing behind but a dropped
// result.
#include <chrono>
#include <functional>
#include <memory>

#include "engine/core/Ref.h"

namespace eng::cloud {

// What a long-running worker asks to know whether it should stop.
class StopFlag {
 public:
  virtual ~StopFlag() = default;
  virtual bool stopped() const = 0;
  // Waits up to `d`; false when stopped meanwhile (or before).
  virtual bool SleepFor(std::chrono::milliseconds d) const = 0;
};

namespace hub {

// Runs `work` on a worker thread, in turn: at most a few run at once, the rest wait
// (inline where there are no threads: see engine/core/Threads.h).
void RunOnWorker(std::function<void(const StopFlag&)> work);
// From any thread: `fn` runs on the main thread at the start of a later frame, if
// `owner` is still alive then (a null owner belongs to the process).
void DeliverToMain(std::shared_ptr<const LifeToken> owner, std::function<void()> fn);
// Makes sure the current engine pumps the mailbox (nothing on a worker). Every
// operation that will deliver calls it when it starts.
void EnsurePump();
// False on the layer's own workers, where the engine is never asked anything.
bool OnMainThread();
// Stops every worker and waits for it, then drops what was not delivered. Safe to call
// more than once; workers may start again afterwards.
void Shutdown();
// Main thread, tests: hands over what has arrived so far, without waiting for a frame.
void DrainNow();
// How many times the layer has stopped: work that outlives its call (the page's fetches,
// answered in the browser's callbacks) takes the count when it starts, and is over once
// the count has moved on.
unsigned Stops();

}  // namespace hub
}  // namespace eng::cloud
