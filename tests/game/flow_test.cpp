// The game's spine on the real main scene: screens, fades, the back key, quitting.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/missions/Mission.h"
#include "game/missions/MissionObject.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "content/Content.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/building/BuildManager.h"
#include "game/missions/markers/ZoneMarker.h"
#include "game/flow/GameManager.h"
#include "game/flow/Lists.h"
#include "game/missions/Mission.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel.h"
#include "support/MainSceneFixture.h"

namespace {

class FlowTest : public test::MainSceneTest {
 protected:
  kr::MessageBox* Box() { return e().FindObjectOfType<kr::MessageBox>(); }
  kr::BuildManager* Build() { return e().FindObjectOfType<kr::BuildManager>(); }
  float Fade() { return test::Need<eng::Image>(e(), "ScreenTransition").color.a; }
  bool InLobby() { return Alpha("MainPanel") == 1 && e().Find("Lobby") && Alpha("GoToMain") == 0; }
  // The mission running now completes: its objectives are played by the mission
  // tests, here they are simply done.
  void CompleteMission() {
    for (auto& o : gm->currentMission()->missionObjs)
      if (auto* obj = o.get()) obj->complete = true;
    gm->currentMission()->MissionCheck();
  }
  // The same, then frames until the site shows (3 s at most).
  void CompleteMissionUntilTheSite() {
    CompleteMission();
    const double t0 = e().time();
    while (!e().Find("Build") && e().time() < t0 + 3) e().Frame();
  }
};

TEST_F(FlowTest, TheLobbyShowsAtStartAsTheSceneLaysItOut) {
  EXPECT_TRUE(InLobby());
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 0);
  EXPECT_EQ(Alpha("Panel_MisstionList"), 0);
  EXPECT_FALSE(e().Find("Build"));
  EXPECT_EQ(gm->currentMission(), nullptr);
}

// An object renamed in the scene fails the one test that looks for it, naming it, and
// the test binary goes on with the next test.
TEST_F(FlowTest, AMissingObjectFailsItsTestWithTheName) {
  test::Need(e(), "GoToMain").setName("GoHome");
  struct Case {
    std::function<void()> use;
    const char* says;
  };
  const Case cases[] = {
      {[&] { Alpha("GoToMain"); }, "no active object named 'GoToMain' in the scene"},
      {[&] { Click("MainPanel"); }, "the object 'Canvas/MainPanel' has no Button"},
  };
  for (const Case& c : cases) {
    try {
      c.use();
      ADD_FAILURE() << "no failure for: " << c.says;
    } catch (const test::MissingObject& m) {
      EXPECT_STREQ(m.what(), c.says);
    }
  }
}

TEST_F(FlowTest, ATransitionRunsItsHalfWayActionWhenTheScreenIsWhite) {
  gm->PlayGame();
  e().RunSeconds(0.45);
  EXPECT_TRUE(InLobby());
  EXPECT_GT(Fade(), 0.9f);
  e().RunSeconds(0.1);
  EXPECT_FALSE(InLobby());
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
  e().RunSeconds(0.5);
  EXPECT_FLOAT_EQ(Fade(), 0);
}

// One transition at a time, in game time. A second request joins the running one: asked
// while the white comes in, its action waits at the same half-way point; asked while the
// white goes (at 0.75 s, opacity 0.25), the white turns back and the action runs when it
// is full again, 0.375 s later. Every action runs once, in order, under full white, and
// the screen is clear half a second after the last one.
TEST_F(FlowTest, ARequestDuringATransitionJoinsItUnderFullWhite) {
  struct Case {
    const char* name;
    double askAt, lastHalfAt;
  };
  for (Case c : {Case{"while the white comes in", 0.2, 0.5}, Case{"while the white goes", 0.75, 1.125}}) {
    SCOPED_TRACE(c.name);
    kr::ScreenTransition* t = gm->transition.get();
    ASSERT_NE(t, nullptr);
    struct Ran {
      int which;
      float alpha;
      double at;
    };
    std::vector<Ran> ran;
    const double t0 = e().time();
    auto action = [&](int which) {
      return [&, which] { ran.push_back({which, Fade(), e().time() - t0}); };
    };
    t->PlayTransition(action(1));
    e().RunUntil(t0 + c.askAt);
    ASSERT_TRUE(t->isRunning());
    t->PlayTransition(action(2));
    float lowest = 1;
    while (ran.size() < 2 && e().time() < t0 + 3) {
      e().Frame();
      lowest = std::min(lowest, Fade());
    }
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].which, 1);
    EXPECT_EQ(ran[1].which, 2);
    for (const Ran& r : ran) EXPECT_EQ(r.alpha, 1.0f) << "action " << r.which;
    EXPECT_NEAR(ran[1].at, c.lastHalfAt, 1.5 / 60);
    EXPECT_GT(lowest, 0.2f) << "the white never left the screen between the two";
    e().RunSeconds(0.45);
    EXPECT_GT(Fade(), 0);
    EXPECT_TRUE(t->isRunning());
    e().RunSeconds(0.1);
    EXPECT_EQ(Fade(), 0);
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(ran.size(), 2u);
  }
}

// A mission that is done as soon as it starts asks for the next transition from inside
// the half-way action that created it: the building site appears under full white and
// the white then clears, with no hard cut.
TEST_F(FlowTest, AMissionDoneAtOnceShowsTheSiteUnderFullWhite) {
  gm->PlayGame();
  e().RunSeconds(1.1);
  gm->Select_BlueScreen(0);
  gm->Select_Mission(0);
  // The mission comes in under the white; it is done while the white still goes.
  while (!gm->currentMission() && e().time() < 5) e().Frame();
  ASSERT_NE(gm->currentMission(), nullptr);
  CompleteMissionUntilTheSite();
  ASSERT_NE(e().Find("Build"), nullptr);
  EXPECT_EQ(Fade(), 1.0f) << "the frame the site first shows";
  e().RunSeconds(0.55);
  EXPECT_EQ(Fade(), 0);
  EXPECT_NE(e().Find("Build"), nullptr);
}

TEST_F(FlowTest, TheWholeRoadBuildsABuildingInThreeMissions) {
  gm->PlayGame();
  e().RunSeconds(1.1);
  gm->Select_BlueScreen(2);
  EXPECT_EQ(Alpha("Panel_MisstionList"), 1);
  EXPECT_EQ(kr::Panel::openPanels().size(), 2u);
  const float expected[] = {0.34f, 0.68f, 1.0f};
  for (int round = 0; round < 3; ++round) {
    auto* item = &test::Need<kr::Item_Mission>(e(), "Item_Mission_0");
    ASSERT_GE(item->curMission, 0);
    item->OnClick();
    // Half-way through the fade the mission is there.
    e().RunSeconds(0.6);
    ASSERT_NE(gm->currentMission(), nullptr) << round;
    CompleteMission();
    e().RunSeconds(1.0);
    ASSERT_NE(e().Find("Build"), nullptr) << round;
    EXPECT_FLOAT_EQ(Build()->buildRatio(), expected[round]);
    EXPECT_EQ(gm->currentMission(), nullptr);
    if (round < 2) {
      e().RunSeconds(2.2 + 3.0 + 0.6);  // growth, the pause, half a fade
      EXPECT_EQ(e().Find("Build"), nullptr);
      EXPECT_EQ(Alpha("Panel_MisstionList"), 1);
      e().RunSeconds(0.5);
    }
  }
  e().RunSeconds(2.5);
  EXPECT_EQ(Alpha("BuildUI"), 1);  // the finish control
  Click("Btn_BuildEnd");
  EXPECT_EQ(Alpha("BuildUI"), 0);
  e().RunSeconds(6.6);
  EXPECT_TRUE(InLobby());
  EXPECT_TRUE(kr::Panel::openPanels().empty());
}

TEST_F(FlowTest, BackClosesTheMissionListThenTheBlueprintListGoesHome) {
  gm->PlayGame();
  e().RunSeconds(1.1);
  gm->Select_BlueScreen(0);
  Back();
  EXPECT_EQ(Alpha("Panel_MisstionList"), 0);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
  Back();
  EXPECT_FALSE(Box()->isOpen());
  e().RunSeconds(1.1);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 0);
  EXPECT_TRUE(InLobby());
  // The home control on the list goes home too, after its question.
  gm->PlayGame();
  e().RunSeconds(1.1);
  Click("Btn_Home");
  ASSERT_TRUE(Box()->isOpen());
  EXPECT_TRUE(test::Need(e(), "YesNo").activeSelf());
  Click("Btn_Yes");
  e().RunSeconds(1.1);
  EXPECT_TRUE(InLobby());
}

// A mission's sounds and pictures are decoded in the frame that builds it, so that no
// frame of the mission decodes one: every objective's line in the voice language and
// the completion sound are in the cache, and are sounds, before the mission's first
// frame; so are the ground's art (the terrain reads it as it first paints) and the zone
// marker's art (mission 4 makes its zone late), as pictures.
TEST_F(FlowTest, EachMissionsSoundsAndPicturesAreDecodedBeforeItsFirstFrame) {
  gm->PlayGame();
  e().RunSeconds(1.1);
  gm->Select_BlueScreen(0);
  for (int i = 0; i < int(gm->templates_mission.size()); ++i) {
    SCOPED_TRACE(i);
    gm->Select_Mission(i);
    const double asked = e().time();
    while (!gm->currentMission() && e().time() < asked + 5) e().Frame();
    ASSERT_NE(gm->currentMission(), nullptr);
    std::vector<std::string> clips = {kr::MissionObject::kCompleteClip};
    for (auto& ref : gm->currentMission()->missionObjs)
      if (const kr::MissionObject* m = ref.get(); m && !m->LineKey().empty())
        clips.push_back("AudioFiles/voices/English/" + m->LineKey());
    EXPECT_GE(clips.size(), 2u);
    for (const std::string& clip : clips) {
      EXPECT_TRUE(eng::Resources::AudioClipCached(clip)) << clip;
      EXPECT_NE(eng::Resources::LoadAudioClip(clip), nullptr) << clip;
    }
    for (const char* picture : {"world/ground", kr::ZoneMarker::kDashArt, kr::ZoneMarker::kTickArt}) {
      EXPECT_TRUE(eng::Resources::TextureCached(picture)) << picture;
      EXPECT_NE(eng::Resources::LoadTexture(picture), nullptr) << picture;
    }
    eng::Destroy(gm->currentMission()->gameObject());
    e().RunSeconds(1.1);
  }
}

TEST_F(FlowTest, DuringAMissionBackPassesTheHiddenListsAndAsksToLeave) {
  // A mission that keeps running: one objective that never completes.
  eng::Template longMission{"Long", [](eng::Object& root) {
                              auto* m = root.AddComponent<kr::Mission>();
                              m->missionObjs.push_back(root.AddComponent<kr::MissionObject>());
                            }};
  gm->templates_mission.assign(6, longMission);
  gm->PlayGame();
  e().RunSeconds(1.1);
  gm->Select_BlueScreen(0);
  gm->Select_Mission(3);
  gm->Select_Mission(3);  // twice within half a second: one mission only
  e().RunSeconds(1.1);
  ASSERT_NE(gm->currentMission(), nullptr);
  EXPECT_EQ(e().FindObjectsOfType<kr::Mission>().size(), 1u);
  EXPECT_EQ(gm->currentMissionIndex(), 3);
  EXPECT_EQ(kr::Panel::openPanels().size(), 2u);  // deactivated, not closed
  // Back passes the lists the child cannot see: it asks to leave at once (before,
  // two presses went to closing them and nothing showed).
  Back();
  ASSERT_TRUE(Box()->isOpen());
  Click("Btn_Yes");
  e().RunSeconds(1.1);
  EXPECT_EQ(gm->currentMission(), nullptr);
  EXPECT_TRUE(e().FindObjectsOfType<kr::Mission>().empty());
  EXPECT_TRUE(InLobby());
}

// One press, one question: before, each back press queued the question again, and
// a child who pressed three times had to answer "No" three times.
TEST_F(FlowTest, BackInTheLobbyAsksToQuitOnceHoweverOftenItIsPressed) {
  Back();
  Back();
  Back();
  ASSERT_TRUE(Box()->isOpen());
  EXPECT_EQ(Box()->queued(), 0u);
  Click("Btn_No");
  e().RunFrames(2);
  EXPECT_FALSE(Box()->isOpen());
  EXPECT_FALSE(e().quitRequested());
  Back();
  ASSERT_TRUE(Box()->isOpen()) << "asked again after the answer";
  Click("Btn_Yes");
  EXPECT_TRUE(e().quitRequested());
}

// Before, the white fading away over a new list took every tap for half a second.
TEST_F(FlowTest, TheFirstTapOnAListAsItFadesInIsTaken) {
  gm->PlayGame();
  e().RunSeconds(0.6);  // the list is there, the white still thinning
  ASSERT_GT(Fade(), 0.0f);
  eng::Object* item = e().Find("Item_Blueprint_0");
  ASSERT_NE(item, nullptr);
  auto at = e().ui().ScreenCentre(e(), item);
  ASSERT_TRUE(at.has_value());
  eng::Object* hit = e().ui().HitTest(e(), *at);
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit->name(), "ScreenTransition") << "the fading white took the tap";
}

// The back key means what the screen the child sees means: during the fade from
// the lobby to the blueprint list it waits (before, the lobby's quit question came
// up over the list, and yes quit the game); back from the blueprint list is back to
// the lobby (before, a second back left an empty sky with only the home control).
TEST_F(FlowTest, BackDuringTheFadeWaitsAndBackFromTheBlueprintListIsTheLobby) {
  gm->PlayGame();
  e().RunSeconds(0.2);
  Back();
  EXPECT_FALSE(Box()->isOpen()) << "no quit question during the fade";
  e().RunSeconds(1.2);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
  gm->Select_BlueScreen(0);
  e().RunSeconds(1.2);
  Back();  // the mission list closes
  e().RunSeconds(1.2);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
  Back();  // and the blueprint list goes back to the lobby
  e().RunSeconds(1.5);
  EXPECT_FALSE(Box()->isOpen());
  EXPECT_TRUE(InLobby()) << "the lobby again";
  Back();
  EXPECT_TRUE(Box()->isOpen()) << "and back in the lobby asks to quit";
}

// Before, leaving a finished site while it still grew left its "Hooray, it's all
// built!" speaking over the lobby.
TEST_F(FlowTest, NothingOfTheSiteSpeaksAfterTheChildHasLeftIt) {
  ASSERT_TRUE(gm->OpenFinishedSite(0));
  e().RunSeconds(1.5);
  Click("Btn_Home");
  e().RunSeconds(1.0);  // the building is up: its line starts while the question shows
  bool said = false;
  for (const auto& l : eng::Log::Lines()) said = said || l.rfind("[info] Dialogue Build_Complete_", 0) == 0;
  ASSERT_TRUE(said);
  Click("Btn_Yes");
  e().RunSeconds(1.2);
  ASSERT_TRUE(InLobby());
  // Every voice of the line has stopped, and nothing of the site plays on.
  std::map<eng::VoiceId, bool> sounding;
  for (const auto& ev : audio().Events()) {
    if (ev.clip.find("Build_Complete_") == std::string::npos) continue;
    if (ev.kind == eng::AudioEvent::Play) sounding[ev.voice] = true;
    if (ev.kind == eng::AudioEvent::Stop) sounding[ev.voice] = false;
  }
  ASSERT_FALSE(sounding.empty());
  for (auto [voice, on] : sounding) EXPECT_FALSE(on) << "the line still speaks over the lobby";
}

// A question asked on the site is about the site: its hand-over to the mission list,
// or to the lobby after the ending, waits for the answer. Before, "leave this
// mission?" stayed up over the next screen, and a yes just before the hand-over left
// the mission list open over the lobby.
TEST_F(FlowTest, TheSiteWaitsForTheAnswerToAQuestionAskedOnIt) {
  struct Case {
    const char* what;
    bool finished;    // the ending of a complete building, else a partly built site
    double answerAt;  // seconds after home was pressed
    bool yes;
  };
  const Case cases[] = {
      {"partly built, no after the hand-over's time", false, 6.0, false},
      {"partly built, yes after the hand-over's time", false, 6.0, true},
      {"partly built, yes just before the hand-over", false, 3.2, true},
      {"the ending, no after its time", true, 7.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double handOverIn = 0;  // from home pressed
    if (c.finished) {
      ASSERT_TRUE(gm->OpenFinishedSite(0));
      e().RunSeconds(kr::BuildManager::kGrowSeconds + 0.5);
      Click("Btn_BuildEnd");
      handOverIn = kr::BuildManager::kEndingSeconds - 1.5;
      e().RunSeconds(1.5);
    } else {
      gm->PlayGame();
      e().RunSeconds(1.1);
      gm->Select_BlueScreen(0);
      test::Need<kr::Item_Mission>(e(), "Item_Mission_0").OnClick();
      e().RunSeconds(0.6);
      ASSERT_NE(gm->currentMission(), nullptr);
      CompleteMissionUntilTheSite();
      ASSERT_NE(e().Find("Build"), nullptr);
      handOverIn = kr::BuildManager::kGrowSeconds + kr::BuildManager::kWaitSeconds - 1.5;
      e().RunSeconds(1.5);  // the site, growing
    }
    Click("Btn_Home");
    ASSERT_TRUE(Box()->isOpen());
    e().RunSeconds(c.answerAt);
    if (c.answerAt > handOverIn + 1) {
      EXPECT_NE(e().Find("Build"), nullptr) << "the site waits for the answer";
      EXPECT_TRUE(Box()->isOpen());
    }
    Click(c.yes ? "Btn_Yes" : "Btn_No");
    e().RunSeconds(2.5);
    EXPECT_FALSE(Box()->isOpen());
    EXPECT_EQ(e().Find("Build"), nullptr);
    const bool toTheList = !c.yes && !c.finished;
    EXPECT_EQ(Alpha("Panel_MisstionList"), toTheList ? 1 : 0);
    EXPECT_EQ(InLobby(), !toTheList);
    // Back to the lobby for the next case.
    if (toTheList) {
      Back();
      e().RunSeconds(0.5);
      Back();
    }
    e().RunSeconds(1.5);
    ASSERT_TRUE(InLobby());
  }
}

class CloudDownFlowTest : public FlowTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    std::filesystem::create_directories(cfg.dataDir / "cloud");
    std::ofstream(cfg.dataDir / "cloud" / "config.json") << R"({"dependency_status": "UnavailableOther"})";
  }
};

TEST_F(CloudDownFlowTest, ACloudCheckFailureIsLoggedOnceAndPlayGoesOn) {
  e().RunFrames(3);
  int lines = 0;
  for (auto& l : eng::Log::Lines()) lines += l == "[error] Could not resolve all Firebase dependencies: UnavailableOther";
  EXPECT_EQ(lines, 1);
  gm->PlayGame();
  e().RunSeconds(1.1);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
}

}  // namespace
