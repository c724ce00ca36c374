// Free play from the lobby: the control fades into the playground with every vehicle
// free, and the home control and the back key both lead back to the lobby.
#include <gtest/gtest.h>

#include "game/core/FreePlay.h"
#include "game/vehicles/VehicleBase.h"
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

}  // namespace
