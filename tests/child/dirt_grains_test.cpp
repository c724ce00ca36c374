// Dirt grains scattered on the ground where a truck drives: a truck at full speed runs
// over them without bucking (before, one grain under a wheel threw a fast truck up by
// about 20 degrees).
#include "child/ChildPlay.h"

#include <algorithm>
#include <cmath>

#include "engine/metaball/MetaballSpawner.h"
#include "game/vehicles/Vehicle_Rumo.h"

namespace {

using child::ChildPlay;
using eng::Vec2;

class DirtGrainsTest : public ChildPlay {};

TEST_F(DirtGrainsTest, AFastTruckRunsOverScatteredGrainsWithoutBucking) {
  struct Case {
    const char* how;
    float spacing;  // metres between the grains laid in the truck's way
  };
  for (const Case& c : {Case{"no grains", 100.0f}, Case{"a grain now and then", 1.3f},
                        Case{"a grain under each wheel in turn", 0.5f}}) {
    SCOPED_TRACE(c.how);
    StartWithRumoLoaded();
    auto* rumo = static_cast<kr::Vehicle_Rumo*>(VehicleNamed("Rumo"));
    ASSERT_NE(rumo, nullptr);
    ASSERT_TRUE(rumo->GetMoveAction()) << "Rumo's turn";
    // Single grains dropped onto the ground ahead of the truck, one at a time, from the
    // truck's own load spawner carried out there.
    eng::MetaballSpawner* grains = rumo->spawner.get();
    ASSERT_NE(grains, nullptr);
    eng::Object& at = *grains->gameObject();
    const Vec2 home = at.transform().localPosition();
    const Vec2 start = rumo->transform().position();
    for (float x = start.x + 2.0f; x < start.x + 9.0f; x += c.spacing) {
      at.transform().setPosition({x, start.y});
      grains->Burst(1);
      Run(0.05);
    }
    at.transform().setLocalPosition(home);
    Run(1.0);
    eng::Ref<eng::Object> alive(rumo->gameObject());
    float lean = 0;
    Down(1000, 400);
    for (double t = 0; t < 4.0 && alive; t += 0.02) {
      Run(0.02);
      if (alive) lean = std::max(lean, std::fabs(Folded(rumo->transform().rotation())));
    }
    Up(1000, 400);
    ASSERT_TRUE(alive);
    EXPECT_GT(rumo->transform().position().x, start.x + 9.0f) << "it drove over all of them";
    EXPECT_LT(lean, 6.0f);
    TearDown();
  }
}

}  // namespace
