// The markers a child follows: a zone's fill rises with the bound objective's ratio
// and turns green when full, its dashed outline shows from the start, and a spot's
// arrow bounces above the spot in game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/templates/Markers.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "game/missions/Mission.h"
#include "game/missions/SpotMarker.h"
#include "game/missions/ZoneMarker.h"
#include "support/WorldViewFixture.h"

namespace {

using eng::Vec2;

using test::Rgb;

class MarkersTest : public test::WorldViewTest<400, 300> {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    MakeCamera(3);  // 50 px per unit
  }
};

bool Orange(Rgb c) { return c.r > 200 && c.b < 150; }
// A tint laid over the sky colour, as the renderer blends it.
bool Shows(Rgb c, eng::Color tint) {
  const eng::Color sky = eng::Color::Hex(0x9fd8f5);  // the camera's background
  auto near = [&](int got, float s, float t) { return std::abs(got - (s * (1 - tint.a) + t * tint.a) * 255) < 12; };
  return near(c.r, sky.r, tint.r) && near(c.g, sky.g, tint.g) && near(c.b, sky.b, tint.b);
}

TEST_F(MarkersTest, AZoneFillsFromTheBottomAsItsObjectiveProgresses) {
  auto* objective = e().CreateObject("Objective")->AddComponent<kr::MissionObject>();
  eng::Object* o = content::BuildZoneMarker(nullptr, {0, 0}, {4, 3});
  auto* zone = o->GetComponent<kr::ZoneMarker>();
  zone->BindRatio(objective, &kr::MissionObject::completeRatio);
  const Vec2 low{0, -1}, high{0, 1}, edge{0, -1.5f};
  struct Step {
    float ratio;
    eng::Color low, high;  // the tint shown there
  };
  for (const Step& s : {Step{0, zone->emptyTint, zone->emptyTint}, Step{0.5f, zone->fillTint, zone->emptyTint},
                        Step{1, zone->fullTint, zone->fullTint}}) {
    objective->completeRatio = s.ratio;
    e().RunFrames(1);
    e().RenderNow();
    Shot("zone_" + std::to_string(int(s.ratio * 100)) + ".png");
    EXPECT_FLOAT_EQ(zone->shownRatio(), s.ratio);
    EXPECT_TRUE(Orange(At(edge)) || At(edge).r < 80) << "the dashed outline, at ratio " << s.ratio;
    EXPECT_TRUE(Shows(At(low), s.low)) << "low, at ratio " << s.ratio;
    EXPECT_TRUE(Shows(At(high), s.high)) << "high, at ratio " << s.ratio;
  }
  objective->completeRatio = 7;  // out of range: shown full
  e().RunFrames(1);
  EXPECT_FLOAT_EQ(zone->shownRatio(), 1);
  objective->completeRatio = 0.25f;
  e().RunFrames(1);
  e().Destroy(objective->gameObject());
  e().RunFrames(2);
  EXPECT_FLOAT_EQ(zone->shownRatio(), 0.25f) << "a destroyed source leaves the last ratio";
}

TEST_F(MarkersTest, AnArrowBouncesAboveItsSpotInGameTime) {
  eng::Object* o = content::BuildSpotMarker(nullptr, {0, -2.5f});
  auto* m = o->GetComponent<kr::SpotMarker>();
  ASSERT_NE(m->picture.get(), nullptr);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 60; ++i) {  // one second: more than one bounce
    e().RunFrames(1);
    const float y = m->picture.get()->transform().position().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_NEAR(lo, -2.5f + m->restHeight, 0.05f);
  EXPECT_NEAR(hi, -2.5f + m->restHeight + m->bounce, 0.05f);
  e().RenderNow();
  Shot("arrow.png");
  EXPECT_TRUE(Orange(At({0, m->picture.get()->transform().position().y + 0.8f}))) << "the arrow is drawn over the spot";

  eng::Object* flag = content::BuildSpotMarker(nullptr, {1.5f, -2.5f}, content::SpotStyle::Flag);
  e().RunSeconds(1);
  EXPECT_FLOAT_EQ(flag->GetComponent<kr::SpotMarker>()->picture.get()->transform().position().y, -2.5f) << "a flag stands still";
}

}  // namespace
