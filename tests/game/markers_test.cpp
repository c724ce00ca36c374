// The markers a child follows: a zone's fill rises with the bound objective's ratio
// and turns green when full (with a tick), its dashed outline shows from the start, a
// spot's arrow and flag bounce in game time, and all of it reads without colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/templates/Markers.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "game/missions/Mission.h"
#include "game/missions/markers/SpotMarker.h"
#include "game/missions/markers/ZoneMarker.h"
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
  auto* flagMarker = flag->GetComponent<kr::SpotMarker>();
  lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 90; ++i) {  // more than one of its slower hops
    e().RunFrames(1);
    const float y = flagMarker->picture.get()->transform().position().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_NEAR(lo, -2.5f, 0.02f) << "a flag lands on its spot";
  EXPECT_GT(hi - lo, 0.1f) << "and hops, so it is found without its colour";
}

// How a pixel looks to someone who tells colours apart less or not at all: the
// luminance (0..1) of the colour as greyscale or as simulated for the three common
// colour-vision types (full protanopia, deuteranopia, tritanopia; Machado et al. 2009).
struct Vision {
  const char* name;
  float m[3][3];
};
constexpr Vision kVisions[] = {
    {"greyscale", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia", {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia", {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia", {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}},
};
float Luminance(Rgb c, const Vision& v) {
  auto lin = [](int x) {
    const float s = float(x) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  const float rgb[3] = {lin(c.r), lin(c.g), lin(c.b)};
  float seen[3];
  for (int i = 0; i < 3; ++i) seen[i] = std::clamp(v.m[i][0] * rgb[0] + v.m[i][1] * rgb[1] + v.m[i][2] * rgb[2], 0.0f, 1.0f);
  return 0.2126f * seen[0] + 0.7152f * seen[1] + 0.0722f * seen[2];
}

TEST_F(MarkersTest, AFullZoneAndTheArrowReadWithoutTellingColoursApart) {
  eng::Object* o = content::BuildZoneMarker(nullptr, {0, 0}, {4, 3});
  auto* zone = o->GetComponent<kr::ZoneMarker>();
  // The zone's middle, where a full zone shows its tick, sampled on a small grid.
  auto sample = [&] {
    std::vector<Rgb> px;
    for (float y = -0.6f; y <= 0.6f; y += 0.1f)
      for (float x = -0.6f; x <= 0.6f; x += 0.1f) px.push_back(At({x, y}));
    return px;
  };
  zone->ratio = 0.5f;
  e().RunFrames(1);
  e().RenderNow();
  Shot("zone_half.png");
  const std::vector<Rgb> half = sample();
  zone->ratio = 1;
  e().RunFrames(1);
  e().RenderNow();
  Shot("zone_full.png");
  const std::vector<Rgb> full = sample();
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    // Full and half-full differ by far more than a shade somewhere in the middle: the
    // tick's white stroke and dark rim, whatever the tints look like.
    float most = 0, darkest = 1, lightest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
      most = std::max(most, std::fabs(Luminance(full[i], v) - Luminance(half[i], v)));
      darkest = std::min(darkest, Luminance(full[i], v));
      lightest = std::max(lightest, Luminance(full[i], v));
    }
    EXPECT_GT(most, 0.4f);
    EXPECT_GT(lightest - darkest, 0.6f) << "the tick stands out of the full zone by lightness alone";
  }

  // The arrow: its dark rim against the sky, in every vision.
  e().Destroy(o);
  eng::Object* arrow = content::BuildSpotMarker(nullptr, {0, -2.5f});
  e().RunFrames(2);
  e().RenderNow();
  const float top = arrow->GetComponent<kr::SpotMarker>()->picture.get()->transform().position().y;
  std::vector<Rgb> column;
  for (float y = top - 0.2f; y < top + 2.4f; y += 0.02f) column.push_back(At({0, y}));
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    const float sky = Luminance(Rgb{0x9f, 0xd8, 0xf5}, v);
    float far = 0;
    for (Rgb c : column) far = std::max(far, std::fabs(Luminance(c, v) - sky));
    EXPECT_GT(far, 0.4f) << "the arrow parts from the sky by lightness";
  }
}

}  // namespace
