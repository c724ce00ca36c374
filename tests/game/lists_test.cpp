// The blueprint and mission lists: the deal of missions, the pop-ins with their sound,
// and what a chosen item passes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Lists.h"
#include "game/ui/Panel.h"
#include "support/MainSceneFixture.h"

namespace {

class ListsTest : public test::MainSceneTest {
 protected:
  kr::Panel_MisstionList* missions = nullptr;
  void SetUp() override {
    test::MainSceneTest::SetUp();
    missions = gm->panel_Mission.get();
    ASSERT_NE(missions, nullptr);
    ASSERT_EQ(missions->item_missions.size(), 3u);
  }
  static std::vector<int> Dealt(const kr::Panel_MisstionList& list) {
    std::vector<int> v;
    for (auto& item : list.item_missions) v.push_back(item.get()->curMission);
    return v;
  }
  // Game times at which the pop sound started, since the events were last cleared.
  std::vector<double> Pops() {
    std::vector<double> t;
    for (const eng::AudioEvent& ev : audio().Events())
      if (ev.kind == eng::AudioEvent::Play && ev.clip == "AudioFiles/fx/pop") t.push_back(ev.time);
    return t;
  }
  // Opens the mission list and checks that each item pops in from its beginning and
  // sounds when its own delay is over, in order of the delays.
  void OpenAndExpectPops() {
    audio().ClearEvents();
    const double t0 = e().time();
    missions->Open();
    for (auto& item : missions->item_missions)
      EXPECT_FLOAT_EQ(item.get()->gameObject()->transform().localScale().x, item.get()->popIn()->from.x) << "restarted";
    e().RunSeconds(1.0);
    const std::vector<double> pops = Pops();
    ASSERT_EQ(pops.size(), missions->item_missions.size());
    for (std::size_t i = 0; i < pops.size(); ++i) {
      const float delay = missions->item_missions[i].get()->popIn()->delay;
      // Within a frame either way: the recording back end stamps a sound with the
      // time of its last update, which is the frame before the one that played it.
      EXPECT_NEAR(pops[i], t0 + delay, 1.5 / 60) << "item " << i;
    }
    for (auto& item : missions->item_missions) EXPECT_FLOAT_EQ(item.get()->gameObject()->transform().localScale().x, 1.0f);
  }
};

// Six items and six pictures, the most the mission list is meant to hold.
class SixItemList {
 public:
  explicit SixItemList(eng::Engine& e) {
    canvas_ = e.CreateObject("Canvas6");
    canvas_->AddComponent<eng::RectTransform>();
    canvas_->AddComponent<eng::Canvas>();
    eng::Object* o = e.CreateObject("List6", canvas_);
    o->AddComponent<eng::RectTransform>();
    o->AddComponent<eng::CanvasGroup>()->Hide();
    list = o->AddComponent<kr::Panel_MisstionList>();
    for (int i = 0; i < 6; ++i) {
      eng::Object* it = e.CreateObject("Item6_" + std::to_string(i), o);
      it->AddComponent<eng::RectTransform>();
      auto* item = it->AddComponent<kr::Item_Mission>();
      item->img_mission = it->AddComponent<eng::Image>();
      for (int m = 0; m < 6; ++m) item->spr_missions.push_back(eng::Resources::LoadSprite("missions/Mission_" + std::to_string(m)));
      list->item_missions.push_back(item);
    }
  }
  kr::Panel_MisstionList* list = nullptr;

 private:
  eng::Object* canvas_ = nullptr;
};

TEST_F(ListsTest, EachDealGivesDistinctMissionsAndAnyMissionCanGoToAnyItem) {
  SixItemList six(e());
  struct Case {
    const char* name;
    kr::Panel_MisstionList* list;
  };
  for (Case c : {Case{"the scene's three items", missions}, Case{"six items", six.list}}) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.list->item_missions.size();
    std::vector<std::set<int>> seen(n);
    std::set<std::vector<int>> deals;
    for (int round = 0; round < 300; ++round) {
      c.list->ResetMissions();
      std::vector<int> d = Dealt(*c.list);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_GE(d[i], 0);
        ASSERT_LT(d[i], 6);
        seen[i].insert(d[i]);
        kr::Item_Mission* item = c.list->item_missions[i].get();
        EXPECT_EQ(item->img_mission.get()->sprite, item->spr_missions[std::size_t(d[i])]) << "the dealt mission's picture";
      }
      deals.insert(d);
      std::sort(d.begin(), d.end());
      ASSERT_EQ(std::adjacent_find(d.begin(), d.end()), d.end()) << "a number dealt twice in round " << round;
      if (n == 6) EXPECT_EQ(d, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(seen[i].size(), 6u) << "item " << i;
    EXPECT_GT(deals.size(), 60u) << "deals should vary";
  }
}

TEST_F(ListsTest, OpeningTheListDealsAndEachItemPopsWithSoundAfterItsOwnDelay) {
  std::set<float> delays;
  for (auto& item : missions->item_missions) {
    ASSERT_NE(item.get()->popIn(), nullptr);
    delays.insert(item.get()->popIn()->delay);
  }
  ASSERT_EQ(delays.size(), 3u) << "the scene staggers the pop-ins";

  gm->Select_BlueScreen(1);  // the road into the list, with the blueprint list behind it
  audio().ClearEvents();
  OpenAndExpectPops();  // already open: dealt and popped once more
  EXPECT_EQ(kr::Panel::openPanels(), std::vector<kr::Panel*>{missions});
}

TEST_F(ListsTest, ReopeningTheOpenListDealsAnewAndPopsAgain) {
  OpenAndExpectPops();
  std::set<std::vector<int>> deals{Dealt(*missions)};
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    OpenAndExpectPops();
    deals.insert(Dealt(*missions));
    EXPECT_EQ(kr::Panel::openPanels().size(), 1u);
  }
  EXPECT_GT(deals.size(), 1u) << "each opening deals anew";
}

TEST_F(ListsTest, ReopeningBeforeThePopInsAreOverRestartsThemAll) {
  missions->Open();
  e().RunSeconds(0.2);  // the first item half grown, the last not started
  OpenAndExpectPops();
}

TEST_F(ListsTest, ABlueprintPassesItsOwnIndexAndHidesTheIntroduction) {
  kr::Panel_BlueprintList* blueprints = gm->panel_BluePrint.get();
  kr::BuildManager* site = gm->mng_Build.get();
  ASSERT_EQ(blueprints->item_Blueprints.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    blueprints->Open();
    EXPECT_EQ(blueprints->txt_introduce.get()->color.a, 1);
    test::Need<eng::Button>(e(), "Item_Blueprint_" + std::to_string(i)).Click();
    EXPECT_EQ(site->spr_Building.get()->sprite, site->sprite_builds[std::size_t(i)]);
    EXPECT_EQ(blueprints->txt_introduce.get()->color.a, 0);
    EXPECT_EQ(missions->canvasGroup()->alpha, 1);
    EXPECT_GE(missions->item_missions[0].get()->curMission, 0);
    missions->Close();
    blueprints->Close();
  }
}

TEST_F(ListsTest, AMissionItemStartsItsDealtMissionAndNothingBeforeItsFirstDeal) {
  kr::Item_Mission* item = missions->item_missions[1].get();
  eng::Button* button = item->gameObject()->GetComponent<eng::Button>();
  ASSERT_EQ(item->curMission, -1);
  button->Click();
  e().RunSeconds(1.2);
  EXPECT_EQ(gm->currentMission(), nullptr);
  EXPECT_EQ(test::Need<eng::Image>(e(), "ScreenTransition").color.a, 0) << "no fade started";

  missions->Open();
  const int dealt = item->curMission;
  button->Click();
  EXPECT_EQ(gm->currentMissionIndex(), dealt);
}

}  // namespace
