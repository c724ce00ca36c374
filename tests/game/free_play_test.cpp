// Free play from the lobby: the control fades into the playground with every vehicle
// free, and the home control and the back key both lead back to the lobby.
#include <gtest/gtest.h>

#include <cmath>

#include "content/Content.h"
#include "game/flow/FreePlay.h"
#include "game/vehicles/VehicleBase.h"
#include "game/vehicles/VehicleRescue.h"
#include "support/MainSceneFixture.h"

namespace {

class FreePlayTest : public test::MainSceneTest {
 protected:
  void EnterFreePlay() {
    Click("Btn_FreePlay");
    e().RunSeconds(0.4);
    EXPECT_EQ(e().sceneName(), "Main") << "the lobby stays until the white is full";
    e().RunSeconds(0.3);
    ASSERT_EQ(e().sceneName(), "FreePlay");
    e().RunSeconds(1.0);
  }
  kr::FreePlay* free() { return e().FindObjectOfType<kr::FreePlay>(); }
};

TEST_F(FreePlayTest, TheLobbyControlOpensThePlaygroundWithEveryVehicleFree) {
  EnterFreePlay();
  const auto vehicles = e().FindObjectsOfType<kr::VehicleBase>();
  EXPECT_EQ(vehicles.size(), 4u);
  EXPECT_EQ(free()->img_white.get()->color.a, 0.0f) << "the white has gone";
  EXPECT_NE(e().Find("Btn_Home"), nullptr);
}

TEST_F(FreePlayTest, HomeAndBackBothLeadBackToTheLobby) {
  struct Case {
    const char* name;
    bool home;
  };
  for (Case c : {Case{"home control", true}, Case{"back key", false}}) {
    SCOPED_TRACE(c.name);
    EnterFreePlay();
    if (c.home) Click("Btn_Home");
    else Back();
    e().RunSeconds(0.3);
    EXPECT_EQ(e().sceneName(), "FreePlay") << "leaves through the white";
    EXPECT_TRUE(free()->leaving());
    // A second press on the way out changes nothing.
    Click("Btn_Home");
    e().RunSeconds(0.5);
    ASSERT_EQ(e().sceneName(), "Main");
    e().Frame();
    EXPECT_EQ(Alpha("MainPanel"), 1.0f) << "the lobby shows";
  }
}

// No goal and no end, and no stuck state either: a vehicle driven into the pit that
// cannot climb out again hops back to where it started.
TEST_F(FreePlayTest, AVehicleStuckInThePitHopsBackToWhereItStarted) {
  EnterFreePlay();
  kr::VehicleBase* tiko = nullptr;
  for (kr::VehicleBase* v : e().FindObjectsOfType<kr::VehicleBase>())
    if (v->gameObject()->name().find("Tiko") != std::string::npos) tiko = v;
  ASSERT_NE(tiko, nullptr);
  auto* rescue = tiko->GetComponent<kr::VehicleRescue>();
  ASSERT_NE(rescue, nullptr);
  ASSERT_TRUE(rescue->watching());
  const eng::Vec2 start = rescue->home();
  // Held towards the left, Tiko runs into the pit and stays there, leaning.
  e().input().PushPointerDown({100, 600});
  e().RunSeconds(3);
  e().input().PushPointerUp({100, 600});
  e().RunSeconds(1);
  ASSERT_LT(tiko->transform().position().y, start.y - 1) << "in the pit";
  ASSERT_TRUE(rescue->Wedged());
  bool hopped = false;
  for (int i = 0; i < 20 * 20 && !(hopped && !rescue->hopping()); ++i) {
    e().RunSeconds(0.05);
    hopped = hopped || rescue->hopping();
  }
  EXPECT_TRUE(hopped);
  e().RunSeconds(1);
  EXPECT_NEAR(tiko->transform().position().x, start.x, 0.5f);
  EXPECT_LT(std::fabs(std::remainder(tiko->transform().rotation(), 360.0f)), 8.0f) << "upright";
}

}  // namespace
