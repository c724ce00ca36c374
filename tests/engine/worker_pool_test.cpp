// The engine's pool: every index of a round runs once, a round left running is done
// when Wait returns, single jobs run once whether waited for or not, and without
// helpers everything runs on the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/WorkerPool.h"

namespace {

TEST(WorkerPoolTest, EveryIndexRunsOnceInEveryRound) {
  for (int threads : {0, 1, 5}) {
    eng::WorkerPool pool(threads);
    for (std::size_t n : {0u, 1u, 3u, 200u}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> runs(n);
        pool.ForEach(n, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(runs[i].load(), 1) << threads << " threads, " << n << " items";
      }
    }
  }
}

// A round left running (Start) is done once Wait returns, whatever ran beside it (a
// ForEach, a job, the next Start).
TEST(WorkerPoolTest, AStartedRoundIsDoneWhenWaitReturns) {
  for (int threads : {0, 1, 5}) {
    eng::WorkerPool pool(threads);
    for (int round = 0; round < 50; ++round) {
      std::vector<std::atomic<int>> first(64), second(64);
      std::atomic<int> firstDone{0};
      pool.Start(first.size(), [&](std::size_t i) {
        first[i].fetch_add(1);
        firstDone.fetch_add(1);
      });
      auto next = [&](std::size_t i) { second[i].fetch_add(1); };
      if (round % 3 == 0) {
        pool.Submit([&] { next(0); }).Wait();
        pool.Wait();
        pool.Wait();  // nothing left: returns at once
      } else if (round % 3 == 1) {
        pool.ForEach(second.size(), next);
        pool.Wait();
      } else {
        pool.Start(second.size(), next);  // waits for the first round
        EXPECT_EQ(firstDone.load(), int(first.size())) << threads << " threads";
        pool.Wait();
      }
      EXPECT_EQ(firstDone.load(), int(first.size())) << threads << " threads";
      for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].load(), 1) << threads << " threads";
      const std::size_t ran = round % 3 == 0 ? 1 : second.size();
      for (std::size_t i = 0; i < ran; ++i) ASSERT_EQ(second[i].load(), 1) << threads << " threads";
    }
  }
}

TEST(WorkerPoolTest, JobsRunOnceWaitedForOrNotAndInlineWithoutHelpers) {
  for (int threads : {0, 1, 3}) {
    std::atomic<int> waited{0}, unwaited{0}, nested{0};
    {
      eng::WorkerPool pool(threads);
      std::vector<eng::WorkerPool::Job> jobs;
      for (int i = 0; i < 40; ++i) jobs.push_back(pool.Submit([&] { waited.fetch_add(1); }));
      for (int i = 0; i < 40; ++i) pool.Submit([&] { unwaited.fetch_add(1); });
      // A job may use the pool itself.
      jobs.push_back(pool.Submit([&] { pool.ForEach(10, [&](std::size_t) { nested.fetch_add(1); }); }));
      for (auto& j : jobs) j.Wait();
      for (auto& j : jobs) EXPECT_TRUE(j.done());
      EXPECT_EQ(waited.load(), 40) << threads << " threads";
      EXPECT_EQ(nested.load(), 10) << threads << " threads";
      if (threads == 0) {
        // Nothing left the caller's thread.
        const auto caller = std::this_thread::get_id();
        std::thread::id ran;
        pool.Submit([&] { ran = std::this_thread::get_id(); });
        EXPECT_EQ(ran, caller);
      }
    }
    EXPECT_EQ(unwaited.load(), 40) << threads << " threads";  // the pool ran them before it went
  }
  EXPECT_GE(eng::WorkerPool::Cores(), 1);
}

// Work handed over while the caller waits on something else is kept to the caller
// until that is done, then shared: every piece still runs exactly once, whether the
// other work ends before, during or after the round; a round handed over so and
// never waited for still runs before the pool goes, and one waited for only after
// the wait ended still finishes.
TEST(WorkerPoolTest, WorkHandedOverWhileWaitingRunsEveryPieceOnce) {
  for (int threads : {0, 1, 3}) {
    std::vector<std::atomic<int>> left(64);
    {
      eng::WorkerPool pool(threads);
      auto otherDone = std::make_shared<std::atomic<bool>>(false);
      eng::WorkerPool::WhileWaiting waiting(otherDone);
      for (int endsAt : {-1, 0, 10, 199}) {
        *otherDone = endsAt == 0;
        std::vector<std::atomic<int>> runs(200);
        pool.ForEach(runs.size(), [&](std::size_t i) {
          runs[i].fetch_add(1);
          if (int(i) == endsAt) *otherDone = true;
        });
        for (std::size_t i = 0; i < runs.size(); ++i)
          ASSERT_EQ(runs[i].load(), 1) << threads << " threads, other work ends at " << endsAt;
        *otherDone = false;
        std::vector<std::atomic<int>> started(64);
        pool.Start(started.size(), [&](std::size_t i) { started[i].fetch_add(1); });
        if (endsAt >= 0) *otherDone = true;
        pool.Wait();
        for (std::size_t i = 0; i < started.size(); ++i) ASSERT_EQ(started[i].load(), 1) << threads << " threads";
      }
      *otherDone = false;
      pool.Start(left.size(), [&](std::size_t i) { left[i].fetch_add(1); });
    }
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i].load(), 1) << threads << " threads";
    // A round handed over while waiting and finished once the wait, and whatever the
    // flag belonged to, are gone.
    eng::WorkerPool pool(threads);
    std::vector<std::atomic<int>> late(32);
    {
      eng::WorkerPool::WhileWaiting waiting(std::make_shared<std::atomic<bool>>(false));
      pool.Start(late.size(), [&](std::size_t i) { late[i].fetch_add(1); });
    }
    pool.Wait();
    for (std::size_t i = 0; i < late.size(); ++i) ASSERT_EQ(late[i].load(), 1) << threads << " threads";
  }
}

// What the platform lets go of as a helper stops must be let go on that helper's own
// thread, once per helper, and never on the caller's.
std::atomic<int> exits{0}, exitsOnCaller{0};
std::thread::id callerThread;

TEST(WorkerPoolTest, EveryHelperRunsTheExitHookOnItsOwnThreadAsItStops) {
  callerThread = std::this_thread::get_id();
  eng::WorkerPool::SetHelperExit([] {
    exits.fetch_add(1);
    if (std::this_thread::get_id() == callerThread) exitsOnCaller.fetch_add(1);
  });
  for (int threads : {0, 1, 3}) {
    exits = 0;
    int helpers = 0;
    {
      eng::WorkerPool pool(threads);
      helpers = pool.threads();
      pool.ForEach(50, [](std::size_t) {});
      EXPECT_EQ(exits.load(), 0) << threads << " threads";  // not while they work
    }
    EXPECT_EQ(exits.load(), helpers) << threads << " threads";
  }
  // Unset, a helper stops with nothing run.
  eng::WorkerPool::SetHelperExit(nullptr);
  exits = 0;
  { eng::WorkerPool pool(2); }
  EXPECT_EQ(exits.load(), 0);
  EXPECT_EQ(exitsOnCaller.load(), 0);
}

}  // namespace
