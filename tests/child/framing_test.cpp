// Every objective starts with its vehicle and where it has to go on the screen, at
// every shape from 4:3 to 21:9; a goal too far to fit gets an arrow at the edge.
#include "child/ChildPlay.h"

#include "engine/camera/CameraFollow.h"
#include "game/missions/markers/TargetArrow.h"

namespace {

struct Screen {
  int w, h;
};

class FramingTest : public child::ChildPlay, public ::testing::WithParamInterface<Screen> {
 protected:
  bool InView(eng::Vec2 p) {
    const eng::Vec2 s = ScreenOf(p);
    return s.x >= 0 && s.x <= float(e().screenWidth()) && s.y >= 0 && s.y <= float(e().screenHeight());
  }
};

// Before, at 4:3 the flag was off the screen when missions 0, 4 and 5 began, and
// mission 1 began showing only the flag.
TEST_P(FramingTest, TheFirstObjectiveShowsItsVehicleAndItsGoal) {
  const Screen s = GetParam();
  for (int mission : {0, 1, 4, 5}) {
    SCOPED_TRACE("mission " + std::to_string(mission));
    Start(mission, 1, s.w, s.h);
    RunUntil(2.0);
    kr::MissionObject* o = Running();
    ASSERT_NE(o, nullptr);
    eng::Object* goal = o->Goal();
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(InView(o->targetVehicle.get()->transform().position())) << "the vehicle";
    EXPECT_TRUE(InView(goal->transform().position())) << "its goal";
    engine.reset();
  }
}

// Tiko's turn in mission 4 starts far from its box: on a screen that cannot take
// both in, the arrow at the edge points at the box; on one that can, there is none.
TEST_P(FramingTest, AGoalOffTheScreenGetsAnArrowPointingAtIt) {
  const Screen s = GetParam();
  Start(4, 1, s.w, s.h);
  RunUntil(1.0);
  Down(float(s.w) * 0.8f, float(s.h) * 0.6f);  // Rumo to its flag
  RunUntil(4.0);
  Up(float(s.w) * 0.8f, float(s.h) * 0.6f);
  RunUntil(17.0);
  kr::MissionObject* o = Running();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->targetVehicle.get()->gameObject()->name(), "Tiko");
  eng::Object* goal = o->Goal();
  ASSERT_NE(goal, nullptr);
  auto* arrow = e().FindObjectOfType<kr::TargetArrow>();
  ASSERT_NE(arrow, nullptr);
  if (s.w * 3 == s.h * 4) ASSERT_FALSE(InView(goal->transform().position())) << "too far to fit at 4:3";
  if (InView(goal->transform().position())) {
    EXPECT_FALSE(arrow->showing());
    return;
  }
  ASSERT_TRUE(arrow->showing());
  const eng::Object* pic = arrow->picture.get();
  EXPECT_TRUE(InView(pic->transform().position())) << "on the screen";
  // It points (its tip, -y) towards the goal, which lies to the left.
  const float turn = Folded(pic->transform().rotation());
  EXPECT_NEAR(turn, -90.0f, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FramingTest, ::testing::Values(Screen{1024, 768}, Screen{1280, 720}, Screen{2560, 1080}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
