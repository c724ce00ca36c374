// A clumsy child (ClumsyPlayer.h) plays every mission to its end: for the first minute
// as a small child does, then as a child who knows the goal. Every mission ends
// within 180 s of game time, at 1280x720 and 1024x768, at every seed.
#include "child/ClumsyPlayer.h"

namespace {

using child::ClumsyPlayer;

constexpr double kClumsySeconds = 60;   // then it plays towards the goal
constexpr double kLimitSeconds = 180;   // every mission ends by then

struct Case {
  int mission;
  int width, height;
  int seed;
};

class ClumsyPlayerTest : public ClumsyPlayer, public ::testing::WithParamInterface<Case> {};

TEST_P(ClumsyPlayerTest, FinishesTheMissionWithin180Seconds) {
  const Case c = GetParam();
  Start(c.mission, std::uint64_t(c.seed), c.width, c.height);
  std::mt19937 rng(std::uint32_t(c.seed * 7919 + c.mission));
  RunUntil(1.0);
  const double start = Now();
  Clumsy(rng, start + kClumsySeconds);
  Purposeful(start + kLimitSeconds);
  if (Finished()) RecordProperty("finished_after_s", std::to_string(int(Now() - start)));
  std::string where;
  if (kr::MissionObject* o = Running()) {
    std::ostringstream s;
    s << " stuck in " << o->gameObject()->name() << " at ratio " << o->completeRatio;
    if (kr::VehicleBase* v = o->targetVehicle.get())
      s << ", " << v->gameObject()->name() << " at " << v->transform().position().x << ","
        << v->transform().position().y << " turned " << Folded(v->transform().rotation());
    where = s.str();
  }
  EXPECT_TRUE(Finished()) << "mission " << c.mission << " not finished after " << kLimitSeconds << " s;" << where
                          << "\nclumsy steps: " << log_.str();
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (int m = 0; m < 6; ++m)
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}})
      for (int seed : {1, 2, 3}) out.push_back({m, w, h, seed});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryMission, ClumsyPlayerTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  const Case& c = info.param;
  return "Mission" + std::to_string(c.mission) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
         "_Seed" + std::to_string(c.seed);
});

}  // namespace
