// The engine's background work: the engine finishes all of it before it goes (a
// keepsake still being written at exit is whole before the platform shuts down).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/BackgroundWork.h"
#include "support/EngineFixture.h"

namespace {

class BackgroundWorkTest : public test::EngineTest {};

TEST_F(BackgroundWorkTest, TheEngineFinishesEveryPieceBeforeItGoes) {
  std::atomic<int> done{0};
  for (int i = 0; i < 8; ++i)
    eng::background::Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow write
      ++done;
    });
  engine.reset();  // as at exit: before SDL shuts down
  EXPECT_EQ(done, 8);
  // Work asked for after that still runs.
  eng::background::Run([&] { ++done; });
  eng::background::Finish();
  EXPECT_EQ(done, 9);
}

}  // namespace
