// Progress a child can see: the mission list's building and stars, the deal that puts
// the missions not yet finished for the building first, and the completed buildings
// that the blueprint list marks and that outlast the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/building/BuildManager.h"
#include "game/building/BuildProgress.h"
#include "game/flow/GameManager.h"
#include "game/flow/Lists.h"
#include "support/MainSceneFixture.h"

namespace {

namespace fs = std::filesystem;

class ProgressTest : public test::MainSceneTest {
 protected:
  kr::BuildManager* build = nullptr;
  kr::Panel_MisstionList* missions = nullptr;
  kr::Panel_BlueprintList* blueprints = nullptr;
  void SetUp() override {
    test::MainSceneTest::SetUp();
    build = gm->mng_Build.get();
    missions = gm->panel_Mission.get();
    blueprints = gm->panel_BluePrint.get();
    ASSERT_TRUE(build && missions && blueprints);
  }
  fs::path ProgressFile() { return e().dataDir() / kr::BuildProgress::kFilePath; }
  int StarsOn() {
    int n = 0;
    for (auto& s : missions->img_progress) n += s.get()->sprite == missions->spr_progressOn;
    return n;
  }
  std::set<int> CompletedMarks() {
    std::set<int> marked;
    for (auto& item : blueprints->item_Blueprints)
      if (item.get()->obj_completed.get()->activeSelf()) marked.insert(item.get()->index);
    return marked;
  }
};

TEST_F(ProgressTest, TheListShowsTheChosenBuildingAndAStarPerFinishedMission) {
  ASSERT_EQ(missions->img_progress.size(), 3u);
  build->Setting_Building(2);
  for (int done = 0; done <= 4; ++done) {
    SCOPED_TRACE(done);
    missions->Open();
    EXPECT_EQ(missions->img_building.get()->sprite, missions->spr_buildings[2]);
    EXPECT_EQ(StarsOn(), std::min(done, 3));
    missions->Close();
    build->FinishMission(done);
  }
  // A new building starts with no stars and no finished missions.
  build->Setting_Building(1);
  missions->Open();
  EXPECT_EQ(StarsOn(), 0);
  EXPECT_EQ(missions->img_building.get()->sprite, missions->spr_buildings[1]);
  for (int m = 0; m < 6; ++m) EXPECT_FALSE(build->isMissionFinished(m));
}

TEST_F(ProgressTest, ADealPutsTheMissionsNotYetFinishedFirstAndMarksTheFinishedOnes) {
  // Two of six finished: the scene's three cards only ever get the other four.
  build->Setting_Building(0);
  build->FinishMission(1);
  build->FinishMission(4);
  std::set<int> seen;
  for (int round = 0; round < 200; ++round) {
    missions->ResetMissions();
    std::vector<int> dealt;
    for (auto& item : missions->item_missions) {
      const kr::Item_Mission* it = item.get();
      dealt.push_back(it->curMission);
      seen.insert(it->curMission);
      EXPECT_FALSE(it->finished()) << "only missions not yet played fit three cards";
    }
    std::sort(dealt.begin(), dealt.end());
    ASSERT_EQ(std::adjacent_find(dealt.begin(), dealt.end()), dealt.end()) << "a number dealt twice";
  }
  EXPECT_EQ(seen, (std::set<int>{0, 2, 3, 5}));

  // Five finished: the one left comes first, then finished ones, marked.
  for (int m : {0, 2, 3}) build->FinishMission(m);
  std::set<int> second;
  for (int round = 0; round < 100; ++round) {
    missions->ResetMissions();
    const auto& items = missions->item_missions;
    EXPECT_EQ(items[0].get()->curMission, 5);
    EXPECT_FALSE(items[0].get()->finished());
    for (std::size_t i = 1; i < items.size(); ++i) {
      EXPECT_TRUE(items[i].get()->finished()) << "card " << i;
      second.insert(items[i].get()->curMission);
    }
  }
  EXPECT_EQ(second, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(ProgressTest, ACompletedBuildingIsMarkedInTheBlueprintListAndRemembered) {
  blueprints->Open();
  EXPECT_TRUE(CompletedMarks().empty());
  EXPECT_FALSE(fs::exists(ProgressFile())) << "nothing written before a building is complete";
  blueprints->Close();

  build->Setting_Building(3);
  build->FinishMission(0);
  build->FinishMission(2);
  EXPECT_FALSE(kr::BuildProgress::IsCompleted(3));
  build->FinishMission(5);
  EXPECT_TRUE(kr::BuildProgress::IsCompleted(3));
  blueprints->Open();
  EXPECT_EQ(CompletedMarks(), (std::set<int>{3}));
  blueprints->Close();

  // The next run of the game reads it from the file.
  ASSERT_TRUE(e().LoadSceneNow("Main"));
  e().Frame();
  gm = kr::GameManager::Instance();
  blueprints = gm->panel_BluePrint.get();
  blueprints->Open();
  EXPECT_EQ(CompletedMarks(), (std::set<int>{3}));
}

TEST_F(ProgressTest, ABrokenProgressFileIsKeptAsideAndReadAsNoBuildingCompleted) {
  { std::ofstream(ProgressFile()) << "{\"Completed_1\": tru"; }
  eng::Log::Clear();
  blueprints->Open();
  EXPECT_TRUE(CompletedMarks().empty());
  EXPECT_FALSE(fs::exists(ProgressFile()));
  std::ifstream kept(ProgressFile().string() + ".corrupt");
  ASSERT_TRUE(kept) << "the broken file is kept for a look";
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"Completed_1\": tru");
  // The next completed building writes a good file again.
  EXPECT_TRUE(kr::BuildProgress::MarkCompleted(0));
  EXPECT_TRUE(kr::BuildProgress::IsCompleted(0));
  EXPECT_FALSE(kr::BuildProgress::IsCompleted(1));
}

}  // namespace
