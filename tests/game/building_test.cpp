// The building site on the real main scene: progress, the growth with its dust, the
// lines, the wait before the mission list, the finish control and the ending, and
// that nothing of the site acts once the child has gone home.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "game/audio/BGM_Manager.h"
#include "game/building/BuildManager.h"
#include "game/building/BuildingGuide.h"
#include "game/building/DragItem.h"
#include "game/building/MiniBus.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/DialogueBox.h"
#include "support/MainSceneFixture.h"

namespace {

class BuildingTest : public test::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    build = gm->mng_Build.get();
    ASSERT_NE(build, nullptr);
  }
  eng::SpriteRenderer* Building() { return build->spr_Building.get(); }
  float Fade() { return e().Find("ScreenTransition")->GetComponent<eng::Image>()->color.a; }
  // The key of the line the dialogue box shows, by its text ("" when hidden).
  std::string Said() {
    auto* box = e().FindObjectOfType<kr::DialogueBox>();
    if (!box || box->canvasGroup()->alpha < 1) return "";
    for (const char* pattern : {"Mission_End_%03d", "Build_Complete_%03d", "Build_End_%03d"})
      for (int n = 1; n <= 4; ++n) {
        char key[40];
        std::snprintf(key, sizeof key, pattern, n);
        if (box->txt_msg.get()->text == kr::LocalizationManager::Instance()->Get(key)) return key;
      }
    return "?";
  }
  static bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
  // The site after a mission: the flow controller's step without its fade.
  void AfterMission() {
    build->setBuildRatio(build->buildRatio() + 0.34f);
    build->Show();
  }
  void Complete(int blueprint = 0) {
    build->Setting_Building(blueprint);
    build->setBuildRatio(1);
    build->Show();
  }
  int Waiting() {
    int n = 0;
    for (auto& b : build->minibus) n += int(b.get()->tf_itemroot.get()->children().size());
    return n;
  }
  eng::Object* DragRoot() { return build->obj_DragitemRoot.get(); }
  kr::BuildManager* build = nullptr;
};

TEST_F(BuildingTest, ThreeMissionsGrowTheBuildingInThirdsWithTheirLines) {
  build->Setting_Building(2);
  const eng::Vec2 full = Building()->sprite->size();
  EXPECT_EQ(Building()->size, (eng::Vec2{full.x, 0}));
  EXPECT_EQ(build->spr_BuildingGuide.get()->sprite, Building()->sprite);
  const float heights[] = {0.34f, 0.68f, 1.0f};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AfterMission();
    EXPECT_EQ(Alpha("BuildUI") == 1, round == 2);  // the finish control from the moment the site shows
    const std::string line = Said();
    EXPECT_EQ(Starts(line, "Mission_End_"), round < 2) << line;
    e().RunSeconds(2.1);
    EXPECT_NEAR(Building()->size.y, full.y * heights[round], 1e-4);
    EXPECT_FLOAT_EQ(Building()->size.x, full.x);
    if (round == 2) EXPECT_TRUE(Starts(Said(), "Build_Complete_")) << Said();
    if (round < 2) {
      e().RunSeconds(3.0 + 1.0);  // the wait, the fade, and the mission list is back
      EXPECT_FALSE(e().Find("Build"));
      EXPECT_EQ(Alpha("Panel_MisstionList"), 1);
    }
  }
  // A new blueprint starts over.
  build->Setting_Building(1);
  EXPECT_EQ(build->buildRatio(), 0);
  EXPECT_EQ(Building()->size.y, 0);
}

TEST_F(BuildingTest, ProgressIsKeptBetweenNothingAndOne) {
  struct Case {
    float written, stored;
  } cases[] = {{-0.5f, 0}, {0, 0}, {0.34f, 0.34f}, {1.02f, 1}, {7, 1}};
  for (auto c : cases) {
    build->setBuildRatio(c.written);
    EXPECT_FLOAT_EQ(build->buildRatio(), c.stored) << c.written;
  }
}

TEST_F(BuildingTest, TheGrowthLastsJustOverTwoSecondsAtAnyFrameRateThenTheListFollowsThreeSecondsLater) {
  for (int fps : {24, 60, 144}) {
    SCOPED_TRACE(fps);
    e().SetFrameRate(fps);
    build->Setting_Building(0);
    build->setBuildRatio(0.34f);
    const double start = e().time();
    build->Show();
    double grown = -1, faded = -1;
    while (e().time() - start < 6.5 && faded < 0) {
      e().Frame();
      if (grown < 0 && !build->ps_dust.get()->isEmitting()) grown = e().time() - start;
      if (faded < 0 && Fade() > 0) faded = e().time() - start;
    }
    const double frame = 1.0 / fps;
    EXPECT_GE(grown, 2.0);
    EXPECT_LE(grown, 2.0 + 2 * frame);
    EXPECT_NEAR(faded - grown, 3.0, 2 * frame);
    e().RunSeconds(1.0);
  }
}

// A picture whose rows hold 100 opaque pixels up to row 49, then 200.
eng::SpritePtr SteppedBuilding() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 100, 32, SDL_PIXELFORMAT_RGBA32);
  for (int row = 0; row < 100; ++row) {  // row counted from the bottom
    const int opaque = row < 50 ? 100 : 200;
    auto* px = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + (99 - row) * s->pitch);
    for (int x = 0; x < 300; ++x) px[x] = x < opaque ? 0xff3080ffu : 0u;
  }
  return eng::MakeSprite(std::make_shared<eng::Texture>(s, "stepped"), {0.5f, 0.0f}, 100);
}

TEST_F(BuildingTest, TheDustSpansTheOpaqueWidthOfTheRowAtTheTopEdge) {
  build->sprite_builds[0] = SteppedBuilding();
  build->Setting_Building(0);
  build->setBuildRatio(1);
  build->Show();
  eng::ParticleSystem* dust = build->ps_dust.get();
  EXPECT_TRUE(dust->isEmitting());
  e().RunSeconds(0.5);  // a quarter of the height: row 25
  EXPECT_NEAR(dust->shape.scale.x, 1.1f, 1e-5);
  EXPECT_FLOAT_EQ(dust->transform().localPosition().y, Building()->size.y);
  e().RunSeconds(1.0);  // three quarters: row 75
  EXPECT_NEAR(dust->shape.scale.x, 2.2f, 1e-5);
  EXPECT_FLOAT_EQ(dust->shape.scale.y, 0.2f);  // the other scales stay
  e().RunSeconds(0.7);  // the top reaches the texture's height: the width stays as it was
  EXPECT_NEAR(dust->shape.scale.x, 2.2f, 1e-5);
  EXPECT_FALSE(dust->isEmitting());
}

TEST_F(BuildingTest, TheFinishPressPlaysTheEndingAtOnceEvenWhileGrowingAndGoesHomeSixSecondsLater) {
  Complete();
  e().RunSeconds(1.0);  // still growing
  Click("Btn_BuildEnd");
  EXPECT_EQ(Alpha("BuildUI"), 0);
  EXPECT_TRUE(Starts(Said(), "Build_End_")) << Said();
  for (auto& ps : build->particles_ending) EXPECT_TRUE(ps.get()->isEmitting());
  EXPECT_EQ(kr::BGM_Manager::Instance()->Audio()->volume(), 0);
  // The growth runs on to its end, with the completion line and the buses.
  e().RunSeconds(1.1);
  EXPECT_TRUE(Starts(Said(), "Build_Complete_")) << Said();
  e().RunSeconds(1.6);
  EXPECT_EQ(Waiting(), int(build->minibus.size()));  // one toy on each bus
  e().RunSeconds(6.0 - 2.7 - 0.05);
  EXPECT_TRUE(e().Find("Build"));
  EXPECT_EQ(Fade(), 0);
  e().RunSeconds(0.1);  // the return: the waiting toys go first, then the fade
  EXPECT_EQ(Waiting(), 0);
  EXPECT_GT(Fade(), 0);
  e().RunSeconds(0.6);
  EXPECT_FALSE(e().Find("Build"));
  EXPECT_EQ(Alpha("MainPanel"), 1);
  EXPECT_EQ(kr::BGM_Manager::Instance()->Audio()->volume(), 1);
}

TEST_F(BuildingTest, HidingStopsTheEndingAndDestroysTheTakenToys) {
  Complete();
  e().RunSeconds(2.1 + 3.1);  // grown, the buses back with a toy each
  ASSERT_EQ(Waiting(), 2);
  for (auto& bus : build->minibus) bus.get()->tf_itemroot.get()->children()[0]->transform().SetParent(&DragRoot()->transform());
  ASSERT_EQ(DragRoot()->children().size(), 2u);
  build->OnClick_BuildEnd();
  e().RunSeconds(0.5);
  build->Hide();
  e().Frame();
  EXPECT_TRUE(DragRoot()->children().empty());
  for (auto& ps : build->particles_ending) {
    EXPECT_FALSE(ps.get()->isPlaying());
    EXPECT_EQ(ps.get()->particleCount(), 0);
  }
}

TEST_F(BuildingTest, GoingHomeWhileTheSiteWaitsLeavesTheLobbyAlone) {
  struct Case {
    const char* when;
    float ratio;
    double homeAt;
  } cases[] = {
      {"while growing", 0.34f, 1.0},
      {"during the wait for the list", 0.68f, 3.0},
      {"during the ending", 1.0f, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    build->Setting_Building(3);
    build->setBuildRatio(c.ratio);
    build->Show();
    if (c.ratio >= 1) {
      e().RunSeconds(2.5);
      build->OnClick_BuildEnd();
    }
    e().RunSeconds(c.homeAt - (c.ratio >= 1 ? 2.5 : 0));
    Click("Btn_Home");
    Click("Btn_Yes");
    e().RunSeconds(1.1);
    ASSERT_EQ(Alpha("MainPanel"), 1);
    for (int i = 0; i < 12 * 60; ++i) {  // twelve seconds of lobby
      e().Frame();
      ASSERT_EQ(Fade(), 0) << "a transition at " << i;
    }
    EXPECT_EQ(Alpha("MainPanel"), 1);
    EXPECT_EQ(Alpha("Panel_MisstionList"), 0);
    EXPECT_EQ(Alpha("BuildUI"), 0);
    EXPECT_FALSE(e().Find("Build"));
    for (auto& bus : build->minibus) {
      EXPECT_TRUE(bus.get()->tf_itemroot.get()->children().empty());
      EXPECT_FLOAT_EQ(bus.get()->transform().localPosition().x, bus.get()->pos_appear);
    }
  }
}

TEST_F(BuildingTest, WithEffectsOffTheSiteIsSilentAndWithoutADialogueBoxItGoesOn) {
  kr::SettingInfo::Instance()->Save_AudioFXState(false);
  e().Destroy(e().FindObjectOfType<kr::DialogueBox>()->gameObject());
  e().Frame();
  audio().ClearEvents();
  Complete();
  e().RunSeconds(2.2);
  build->OnClick_BuildEnd();
  e().RunSeconds(0.5);
  for (const auto& ev : audio().Events())
    EXPECT_NE(ev.kind, eng::AudioEvent::Play) << ev.clip;
  EXPECT_EQ(Waiting(), 0);  // the buses left all the same
  e().RunSeconds(3.0);
  EXPECT_EQ(Waiting(), 2);
}

TEST_F(BuildingTest, EachBuildingPictureIsAWholeTextureAt100PixelsAUnitStandingOnItsBase) {
  ASSERT_EQ(build->sprite_builds.size(), 4u);
  for (std::size_t i = 0; i < build->sprite_builds.size(); ++i) {
    SCOPED_TRACE(i);
    const eng::SpritePtr& s = build->sprite_builds[i];
    ASSERT_TRUE(s && s->texture);
    const eng::Texture& t = *s->texture;
    EXPECT_EQ(s->rect, (eng::Rect{0, 0, float(t.width()), float(t.height())}));
    EXPECT_EQ(s->pixelsPerUnit, 100);
    EXPECT_EQ(s->pivot, (eng::Vec2{0.5f, 0}));
    // Solid from the bottom row up, so the growth starts on the ground with dust.
    EXPECT_GT(t.CountOpaqueInRow(0), t.width() / 2);
    EXPECT_GT(t.CountOpaqueInRow(t.height() / 2), t.width() / 4);
  }
}

TEST_F(BuildingTest, TheGuideIsALightOutlineOfTheWholeBuilding) {
  build->Setting_Building(0);
  auto* guide = static_cast<kr::BuildingGuide*>(build->spr_BuildingGuide.get());
  const eng::SpritePtr& outline = guide->outline();
  ASSERT_TRUE(outline && outline->texture);
  const eng::Texture& pic = *build->sprite_builds[0]->texture;
  const eng::Texture& out = *outline->texture;
  ASSERT_EQ(out.width(), pic.width());
  ASSERT_EQ(out.height(), pic.height());
  EXPECT_EQ(outline->size(), build->sprite_builds[0]->size());
  // Same silhouette; light along its edge, fainter inside, nothing outside.
  const int mid = pic.height() / 2;
  int firstSolid = 0;
  while (pic.AlphaAt(firstSolid, mid) == 0) ++firstSolid;
  EXPECT_EQ(out.AlphaAt(firstSolid - 1, mid), 0);
  EXPECT_GT(out.AlphaAt(firstSolid, mid), 200);
  EXPECT_LT(out.AlphaAt(pic.width() / 2, mid), 80);
  EXPECT_GT(out.AlphaAt(pic.width() / 2, mid), 0);
  for (int row : {0, mid, pic.height() - 10}) EXPECT_EQ(out.CountOpaqueInRow(row), pic.CountOpaqueInRow(row)) << row;
}

}  // namespace
