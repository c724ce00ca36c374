// The ways a child got a vehicle stuck for good, each played as the child played it
// (1280x720, seed 1, game time from --mission N), and the rescue that catches the
// rest: whatever wedges a vehicle, its objective goes on.
#include "child/ChildPlay.h"

#include <random>

#include "engine/core/Log.h"
#include "game/vehicles/Kopu_ArmRig.h"
#include "game/vehicles/VehicleRescue.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace {

using child::ChildPlay;
using eng::Vec2;

class StuckTest : public ChildPlay {
 protected:
  int TimesSaid(const std::string& key) {
    int n = 0;
    for (const auto& l : eng::Log::Lines()) n += l == "[info] Dialogue " + key;
    return n;
  }
};

// Holding the right half for 2 s (towards Rumo, as the line invites) drove Tiko off
// its ledge onto Rumo's cab, where it sat tilted and poured beside the truck; and
// Tiko poured only while driving away from Rumo.
TEST_F(StuckTest, TikoHeldTowardsRumoStaysOnItsLedgeAndPoursIntoTheBed) {
  Start(3);
  RunUntil(1.0);
  kr::VehicleBase* tiko = VehicleNamed("Tiko");
  ASSERT_NE(tiko, nullptr);
  const float ledge = tiko->transform().position().y;
  Down(1000, 400);
  float lowest = ledge;
  for (double t = 1.0; t < 5.0; t += 0.1) {
    Run(0.1);
    lowest = std::min(lowest, tiko->transform().position().y);
  }
  Up(1000, 400);
  EXPECT_GT(lowest, ledge - 0.3f) << "Tiko left its ledge";
  ASSERT_NE(Running(), nullptr);
  EXPECT_GT(Running()->completeRatio, 0.05f) << "holding towards Rumo pours into its bed";
  EXPECT_LT(std::fabs(Folded(tiko->transform().rotation())), 10.0f);
  // The rest of the child's play (a long hold the other way) finishes the pour.
  RunUntil(5.0);
  Down(300, 400);
  RunUntil(30.0);
  Up(300, 400);
  RunUntil(36.0);
  EXPECT_TRUE(TimesSaid("Mission_4_2") > 0) << "the drop objective never finished: " << (Running() ? Running()->completeRatio : -1.0f) << " " << tiko->transform().position().x << "," << tiko->transform().position().y;
}

// A left-half press 0.6 s in drove Kopu against the level's left end for good:
// tilted 3 degrees, wheels spinning, and no hold took it away again.
TEST_F(StuckTest, KopuDrivenAtTheLeftEndStillDrivesAwayFromIt) {
  Start(0);
  RunUntil(0.6);
  Down(200, 400);
  RunUntil(3.0);
  Up(200, 400);
  kr::VehicleBase* kopu = VehicleNamed("Kopu");
  ASSERT_NE(kopu, nullptr);
  const float atWall = kopu->transform().position().x;
  RunUntil(4.0);
  Down(1100, 400);
  RunUntil(8.0);
  EXPECT_GT(kopu->transform().position().x, atWall + 3.0f) << "four seconds of holding right";
  RunUntil(14.0);
  Up(1100, 400);
  RunUntil(16.0);
  EXPECT_TRUE(kopu->GetMissionAction()) << "it reached its spot and digs";
}

// 40 s of wild arm scribbles (the child's script, at seeds 1-3) levered Kopu onto a
// pile until it leant against Rumo, out of the shovel's reach, in a mission where Kopu
// cannot drive, and bent the arm back through the cab. Now the shovel pushes only
// dirt and the boom stays off the cab: Kopu stays on its tracks, never needs the hop,
// and hears no line again.
class ScribbleTest : public StuckTest, public testing::WithParamInterface<int> {};

TEST_P(ScribbleTest, WildArmScribblesNeitherLeverKopuOverNorBendTheArmThroughTheCab) {
  Start(2);
  RunUntil(1.5);
  kr::VehicleBase* kopu = VehicleNamed("Kopu");
  ASSERT_NE(kopu, nullptr);
  auto* rescue = kopu->GetComponent<kr::VehicleRescue>();
  auto* rig = kopu->GetComponent<kr::Kopu_ArmRig>();
  ASSERT_NE(rescue, nullptr);
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rescue->watching());
  const eng::Transform& arm = static_cast<kr::Vehicle_Kopu*>(kopu)->tf_arm.get()->transform();
  const int said = TimesSaid("Mission_3_1");
  float lean = 0, boom = -180;
  bool hopped = false;
  auto watch = [&] {
    lean = std::max(lean, std::fabs(Folded(kopu->transform().rotation())));
    boom = std::max(boom, rig->BoomAngleFor(arm.localPosition()));
    hopped = hopped || rescue->hopping();
  };
  Down(900, 420);
  std::mt19937 rng{std::uint32_t(GetParam())};
  std::uniform_real_distribution<float> x(660, 1260), y(200, 700);
  for (int i = 0; i < 500; ++i) {
    Move(x(rng), y(rng));
    Run(0.08);
    watch();
  }
  Up(900, 420);
  // Longer than the rescue's 15 s of no progress while wedged, and its hop.
  for (double until = Now() + 18; Now() < until;) {
    Run(0.1);
    watch();
  }
  EXPECT_LT(lean, 10.0f) << "levered over";
  EXPECT_LE(boom, rig->maxBoomAngle + 0.01f) << "the boom leant back across the cab";
  EXPECT_FALSE(hopped) << "Kopu was wedged";
  EXPECT_EQ(TimesSaid("Mission_3_1"), said);
  EXPECT_FALSE(rescue->Wedged());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScribbleTest, testing::Values(1, 2, 3));

// Rumo loaded by Tiko, then driven the ways a child drives: held from rest, short
// starts and stops, and quick holds this way and that. It popped wheelies of 38 to 48
// degrees and spilled its load; now it rocks a little and keeps its wheels down.
TEST_F(StuckTest, LoadedRumoDoesNotRearUpWhenItStartsStopsOrTurnsBack) {
  struct Case {
    const char* how;
    double hold, rest;  // seconds of each hold and of each pause after it
    bool alternate;     // this way and that, starting backwards
    float most;         // degrees it may lean
  };
  for (const Case& c : {Case{"held from rest", 6.0, 0.2, false, 6}, Case{"short starts", 0.4, 0.2, false, 8},
                        Case{"to and fro", 0.6, 0.2, true, 15}, Case{"to and fro, held longer", 0.8, 0.04, true, 25}}) {
    SCOPED_TRACE(c.how);
    StartWithRumoLoaded();
    kr::VehicleBase* rumo = VehicleNamed("Rumo");
    ASSERT_NE(rumo, nullptr);
    ASSERT_TRUE(rumo->GetMoveAction()) << "Rumo's turn";
    eng::Ref<eng::Object> alive(rumo->gameObject());
    float lean = 0;
    for (int round = 0; round < 6 && alive; ++round) {
      const bool right = !c.alternate || round % 2 == 1;
      Down(right ? 1000.0f : 200.0f, 400);
      for (double t = 0; t < c.hold && alive; t += 0.02) {
        Run(0.02);
        if (alive) lean = std::max(lean, std::fabs(Folded(rumo->transform().rotation())));
      }
      Up(right ? 1000.0f : 200.0f, 400);
      for (double t = 0; t < c.rest && alive; t += 0.02) {
        Run(0.02);
        if (alive) lean = std::max(lean, std::fabs(Folded(rumo->transform().rotation())));
      }
    }
    EXPECT_LT(lean, c.most);
    TearDown();
  }
}

}  // namespace
