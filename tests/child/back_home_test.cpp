// Every back and home press in a mission is safe: one press, one question, and
// nothing under the question takes a touch.
#include "child/ChildPlay.h"

#include "game/ui/MessageBox.h"

namespace {

class BackHomeTest : public child::ChildPlay {
 protected:
  kr::MessageBox* Box() { return e().FindObjectOfType<kr::MessageBox>(); }
};

// Before, holding the screen behind "leave this mission?" drove Zeli off.
TEST_F(BackHomeTest, HoldingTheScreenBehindTheQuestionDrivesNothing) {
  Start(5);
  RunUntil(1.5);
  kr::VehicleBase* zeli = Running() ? Running()->targetVehicle.get() : nullptr;
  ASSERT_NE(zeli, nullptr);
  Tap("Btn_Home");
  ASSERT_TRUE(Box()->isOpen());
  RunUntil(2.5);
  const float x = zeli->transform().position().x;
  Down(200, 400);
  RunUntil(5.5);
  EXPECT_NEAR(zeli->transform().position().x, x, 0.1f) << "Zeli drove while the question showed";
  Up(200, 400);
  Run(0.2);
  Tap("Btn_No");
  Down(200, 400);
  Run(2);
  Up(200, 400);
  EXPECT_LT(zeli->transform().position().x, x - 1) << "and drives again once it is answered";
}

// Before, home and three backs queued the question four times: "No" had to be
// pressed again and again.
TEST_F(BackHomeTest, HomeAndBacksAskOnceAndOneNoAnswersIt) {
  Start(0);
  RunUntil(1.5);
  Tap("Btn_Home");
  for (int i = 0; i < 3; ++i) Back();
  ASSERT_TRUE(Box()->isOpen());
  EXPECT_EQ(Box()->queued(), 0u);
  Tap("Btn_No");
  Run(0.2);
  EXPECT_FALSE(Box()->isOpen());
  EXPECT_NE(RunningMission(), nullptr) << "still in the mission";
}

}  // namespace

namespace {

// Before, on the site of a partly built building (the 5 s after a mission before the
// mission list comes back), home and back did nothing.
TEST_F(BackHomeTest, HomeAndBackWorkOnAPartlyBuiltSite) {
  Start(5);
  RunUntil(1.5);
  ASSERT_NE(RunningMission(), nullptr);
  RunningMission()->CompleteMission();
  Run(1.5);  // the site, growing
  ASSERT_EQ(RunningMission(), nullptr);
  Tap("Btn_Home");
  EXPECT_TRUE(Box()->isOpen()) << "home asks to leave";
  Tap("Btn_No");
  Run(0.2);
  Back();
  EXPECT_TRUE(Box()->isOpen()) << "back asks to leave";
  Tap("Btn_Yes");
  Run(1.5);
  EXPECT_EQ(e().Find("Build"), nullptr) << "the site is left";
}

}  // namespace
