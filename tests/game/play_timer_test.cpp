// The gentle play timer: off by default, a kept choice, a rest only at a natural
// break, a night screen that only the gate leaves, and parked vehicles in free play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/savefile/SaveFile.h"
#include "game/audio/BGM_Manager.h"
#include "game/building/BuildManager.h"
#include "game/flow/FreePlay.h"
#include "game/missions/Mission.h"
#include "game/settings/PlayTimer.h"
#include "game/settings/SaveConstData.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel_Grownups.h"
#include "game/ui/Panel_ParentGate.h"
#include "game/ui/Panel_Rest.h"
#include "game/vehicles/VehicleBase.h"
#include "support/MainSceneFixture.h"

namespace {

namespace PlayTimer = kr::PlayTimer;

class PlayTimerTest : public test::MainSceneTest {
 protected:
  kr::Panel_Rest* rest() { return e().FindObjectOfType<kr::Panel_Rest>(true); }
  kr::Panel_ParentGate* gate() { return e().FindObjectOfType<kr::Panel_ParentGate>(true); }
  void AnswerGate(bool right) {
    kr::Panel_ParentGate* g = gate();
    ASSERT_TRUE(g->isOpen());
    const std::string answer = std::to_string(g->first() * g->second() + (right ? 0 : 1));
    for (char c : answer) g->OnClick_Digit(c - '0');
    g->OnClick_OK();
  }
  // Counts from now until just past `minutes`, one frame at a time at the end.
  void PlayPast(int minutes) {
    PlayTimer::Restart();
    PlayTimer::Tick(60.0f * float(minutes) - 0.5f);
    e().RunFrames(2);
    ASSERT_FALSE(rest()->resting()) << "not before the time is up";
    e().RunSeconds(0.6);
  }
  int Said(const std::string& line) {
    const auto lines = eng::Log::Lines();
    return int(std::count(lines.begin(), lines.end(), "[info] Dialogue " + line));
  }
};

TEST_F(PlayTimerTest, OffByDefaultTheGameNeverRests) {
  EXPECT_EQ(PlayTimer::Minutes(), 0);
  PlayTimer::Tick(10 * 3600.0f);
  e().RunFrames(3);
  EXPECT_FALSE(rest()->resting());
  EXPECT_EQ(Alpha("Panel_Rest"), 0.0f);
}

TEST_F(PlayTimerTest, TheChoiceIsKeptAndAStoredValueThatIsNoChoiceReadsAsOff) {
  auto* corner = e().FindObjectOfType<kr::Panel_Grownups>(true);
  corner->Open();
  kr::PlayTimerChoice* choice = corner->timer.get();
  EXPECT_EQ(choice->shownChoice(), 0) << "off";
  choice->OnClick_Choice(2);
  EXPECT_EQ(choice->shownChoice(), 2);
  eng::SaveFile settings(e().dataDir(), kr::SaveConstData::FilePath);
  EXPECT_EQ(settings.GetInt(kr::SaveConstData::Key_PlayTimer, -1), 20);
  struct Case {
    int stored, read;
  };
  for (Case c : {Case{30, 30}, Case{15, 0}, Case{-10, 0}, Case{10, 10}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(settings.SetInt(kr::SaveConstData::Key_PlayTimer, c.stored));
    eng::ResetProcessStatics();  // the next run reads the file afresh
    EXPECT_EQ(PlayTimer::Minutes(), c.read);
  }
}

TEST_F(PlayTimerTest, InTheLobbyTheFriendsSayGoodnightAtOnceAndOnlyTheGateWakesTheGame) {
  PlayTimer::SetMinutes(10);
  audio().ClearEvents();
  PlayPast(10);
  ASSERT_TRUE(rest()->resting());
  EXPECT_EQ(Alpha("Panel_Rest"), 1.0f);
  EXPECT_EQ(Said(kr::Panel_Rest::kLine), 1);
  bool voiced = false;
  for (const eng::AudioEvent& ev : audio().Events())
    voiced |= ev.kind == eng::AudioEvent::Play && ev.clip == "AudioFiles/voices/English/Rest_Goodnight";
  EXPECT_TRUE(voiced) << "the goodnight line has its voice";
  EXPECT_EQ(kr::BGM_Manager::Instance()->Audio()->volume(), 0.0f) << "the music goes quiet";

  // The back key stays on the night screen; so does a wrong answer at the gate.
  Back();
  EXPECT_TRUE(rest()->resting());
  Click("Btn_Wake");
  AnswerGate(false);
  EXPECT_TRUE(rest()->resting());
  Click("Btn_Wake");
  Back();  // closes the gate, not the night screen
  EXPECT_FALSE(gate()->isOpen());
  EXPECT_TRUE(rest()->resting());

  Click("Btn_Wake");
  AnswerGate(true);
  EXPECT_FALSE(rest()->resting());
  EXPECT_EQ(PlayTimer::playedSeconds(), 0.0) << "the count starts again";
  e().RunSeconds(1.2);
  EXPECT_EQ(Alpha("Panel_Rest"), 0.0f);
  EXPECT_EQ(Alpha("MainPanel"), 1.0f) << "awake in the lobby";
  // Full volume, under the dip while a line speaks.
  kr::BGM_Manager* bgm = kr::BGM_Manager::Instance();
  EXPECT_NEAR(bgm->Audio()->volume() / bgm->duck(), 1.0f, 1e-5f);
  EXPECT_EQ(PlayTimer::Minutes(), 10) << "the choice stays";
}

TEST_F(PlayTimerTest, AMissionIsPlayedToItsEndBeforeTheRest) {
  PlayTimer::SetMinutes(10);
  gm->PlayGame();
  e().RunSeconds(1.1);
  Click("Item_Blueprint_0");
  e().RunSeconds(0.6);
  Click("Item_Mission_0");
  e().RunSeconds(1.1);
  ASSERT_NE(gm->currentMission(), nullptr);
  PlayTimer::Tick(3600);
  e().RunSeconds(2);
  EXPECT_FALSE(rest()->resting()) << "never in the middle of a mission";

  // The mission ends (here the child goes home): the rest comes at once after it.
  gm->OnClick_GoToHome();
  e().RunFrames(2);
  EXPECT_FALSE(rest()->resting()) << "not over the question";
  e().FindObjectOfType<kr::MessageBox>()->OnClick_Yes();
  e().RunSeconds(1.2);
  EXPECT_EQ(gm->currentMission(), nullptr);
  EXPECT_TRUE(rest()->resting());
}

// A mission's end is its site: the building grows and a friend says so. The night
// screen comes once that has been seen and heard, never over it, and no line of the
// site is said under the goodnight.
TEST_F(PlayTimerTest, AfterAMissionTheRestWaitsUntilTheSiteHasShownTheBuildingGrow) {
  struct Case {
    const char* name;
    int finishedBefore;  // missions already finished for the building
    const char* siteLine;
  };
  for (Case c : {Case{"a building still growing", 0, "Mission_End_"}, Case{"a building complete", 2, "Build_Complete_"}}) {
    SCOPED_TRACE(c.name);
    PlayTimer::SetMinutes(10);
    gm->PlayGame();
    e().RunSeconds(1.1);
    Click("Item_Blueprint_0");
    e().RunSeconds(0.6);
    for (int i = 0; i < c.finishedBefore; ++i) gm->mng_Build.get()->FinishMission(5 - i);
    Click("Item_Mission_0");
    e().RunSeconds(1.1);
    ASSERT_NE(gm->currentMission(), nullptr);
    PlayTimer::Tick(3600);
    eng::Log::Clear();
    gm->currentMission()->CompleteMission();
    e().RunSeconds(1.0 + kr::BuildManager::kGrowSeconds * 0.5);  // the fade, then half the growth
    EXPECT_FALSE(rest()->resting()) << "not while the building grows";
    for (int i = 0; i < 20 * 60 && !rest()->resting(); ++i) e().Frame();
    ASSERT_TRUE(rest()->resting());
    e().RunSeconds(6);
    std::vector<std::string> said;
    for (const std::string& l : eng::Log::Lines())
      if (l.rfind("[info] Dialogue ", 0) == 0) said.push_back(l.substr(16));
    ASSERT_EQ(said.size(), 2u) << "the site's line, then the goodnight";
    EXPECT_EQ(said[0].rfind(c.siteLine, 0), 0u) << said[0];
    EXPECT_EQ(said[1], kr::Panel_Rest::kLine);
    rest()->OnClick_Wake();
    AnswerGate(true);
    e().RunSeconds(1.5);
    ASSERT_EQ(Alpha("MainPanel"), 1.0f);
  }
}

TEST_F(PlayTimerTest, InFreePlayTheVehiclesParkAndTheNightScreenComes) {
  PlayTimer::SetMinutes(20);
  Click("Btn_FreePlay");
  e().RunSeconds(1.5);
  ASSERT_EQ(e().sceneName(), "FreePlay");
  for (kr::VehicleBase* v : e().FindObjectsOfType<kr::VehicleBase>()) EXPECT_TRUE(v->GetMoveAction());
  PlayPast(20);
  ASSERT_TRUE(rest()->resting());
  for (kr::VehicleBase* v : e().FindObjectsOfType<kr::VehicleBase>()) {
    EXPECT_FALSE(v->GetMoveAction());
    EXPECT_FALSE(v->GetMissionAction());
  }
  Back();
  e().RunSeconds(1);
  EXPECT_EQ(e().sceneName(), "FreePlay") << "the back key does not leave the night screen";
  rest()->OnClick_Wake();
  AnswerGate(true);
  e().RunSeconds(1);
  EXPECT_EQ(e().sceneName(), "Main");
}

// The night screen on each shape of screen: the moon, the stars, the "z z z", the
// dozing friends and the padlock keep off the goodnight line's rectangle (its text
// shrinks to fit inside it), so nothing is drawn over the words.
class RestScreenShapeTest : public PlayTimerTest, public testing::WithParamInterface<std::pair<int, int>> {
  void Configure(eng::EngineConfig& cfg) override {
    cfg.width = GetParam().first;
    cfg.height = GetParam().second;
  }
};

TEST_P(RestScreenShapeTest, NothingOnTheNightScreenCoversTheGoodnightLine) {
  PlayTimer::SetMinutes(10);
  PlayPast(10);
  ASSERT_TRUE(rest()->resting());
  eng::Object* screen = rest()->gameObject();
  eng::Object* line = nullptr;
  for (auto& child : screen->children())
    if (child->name() == "Line") line = child.get();
  ASSERT_NE(line, nullptr);
  auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  // Through the yawns, when the friends stretch tallest.
  for (int step = 0; step < 12; ++step) {
    const eng::Rect words = line->GetComponent<eng::RectTransform>()->ScreenRect();
    for (auto& child : screen->children()) {
      if (child.get() == line || child->name() == "Night") continue;
      const eng::RectTransform* rt = child->GetComponent<eng::RectTransform>();
      ASSERT_NE(rt, nullptr);
      EXPECT_FALSE(overlap(rt->ScreenRect(), words)) << child->name() << " at " << e().time();
    }
    e().RunSeconds(0.25);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RestScreenShapeTest,
                         testing::Values(std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2560, 1080},
                                         std::pair{720, 1280}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
