// The whole road as a child takes it, from the splash to the ending, on the screens
// children hold: a 16:9 phone, a 4:3 tablet and a window held upright (which shows
// the landscape screen as a band across its middle). The player is
// closed-loop: it taps what it can see (a control whose middle is on the screen and
// takes the touch there, as nothing covers it), picks a blueprint and a card at
// random, plays each mission with a short clumsy spell and then towards its goal
// (ClumsyPlayer.h), and presses the finish control once the building stands. The
// road ends when the ending has been said and the lobby shows again.
#include "child/ClumsyPlayer.h"

#include "engine/ui/Ui.h"

namespace {

using child::ClumsyPlayer;
using eng::Vec2;

constexpr double kClumsySeconds = 15;  // of each mission, before it plays towards the goal
constexpr double kMissionSeconds = 180;
constexpr double kRoadSeconds = 900;

struct Case {
  int width, height;
  int seed;
};

class WholeRoadTest : public ClumsyPlayer, public testing::WithParamInterface<Case> {
 protected:
  // Where a child would tap the active object of that name, when it can be tapped:
  // its middle on the screen, and the topmost touchable element there is the object
  // itself or a part of it.
  std::optional<Vec2> Tappable(const std::string& name) {
    eng::Object* o = e().Find(name);
    if (!o) return std::nullopt;
    const eng::GroupState g = eng::EffectiveGroup(o);
    if (g.alpha < 0.99f || !g.touchable) return std::nullopt;
    auto c = e().ui().ScreenCentre(e(), o);
    if (!c || c->x < 0 || c->y < 0 || c->x >= float(e().screenWidth()) || c->y >= float(e().screenHeight()))
      return std::nullopt;
    eng::Object* hit = e().ui().HitTest(e(), *c);
    for (eng::Object* p = hit; p; p = p->parent())
      if (p == o) return Vec2{c->x, float(e().screenHeight()) - c->y};
    return std::nullopt;
  }
  // Taps the first of `names` that can be tapped; true when it did.
  bool TapAny(std::vector<std::string> names, std::mt19937& rng) {
    std::shuffle(names.begin(), names.end(), rng);
    for (const std::string& n : names)
      if (auto at = Tappable(n)) {
        Down(at->x, at->y, 5);
        Step();
        Up(at->x, at->y, 5);
        Step();
        road_ << n << "@" << int(Now()) << " ";
        return true;
      }
    return false;
  }
  int TimesSaid(const std::string& prefix) {
    int n = 0;
    for (const auto& l : eng::Log::Lines()) n += l.rfind("[info] Dialogue " + prefix, 0) == 0;
    return n;
  }
  static std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(stem + std::to_string(i));
    return out;
  }

  std::ostringstream road_;  // what it tapped and played, for a failure's message
};

TEST_P(WholeRoadTest, FromTheSplashToTheEndingAndBackInTheLobby) {
  const Case c = GetParam();
  StartAt("Splash", std::uint64_t(c.seed), c.width, c.height);
  std::mt19937 rng(std::uint32_t(c.seed * 104729 + c.width));
  int missions = 0;
  bool lobbyAfterEnding = false;
  double lastTap = Now();
  while (Now() < kRoadSeconds && !lobbyAfterEnding) {
    if (RunningMission()) {
      const double start = Now();
      road_ << "mission@" << int(start) << " ";
      AwaitNextMission();
      Step();
      Clumsy(rng, start + kClumsySeconds);
      Purposeful(start + kMissionSeconds);
      ASSERT_TRUE(Finished()) << "a mission not finished within " << kMissionSeconds << " s; road: " << road_.str();
      ++missions;
      lastTap = Now();
      continue;
    }
    const bool ended = TimesSaid("Build_End_") > 0;
    if (ended && Tappable("Btn_Play")) {
      lobbyAfterEnding = true;
      break;
    }
    bool tapped = false;
    if (!ended) {
      tapped = TapAny({"Btn_BuildEnd"}, rng) || TapAny(Numbered("Item_Mission_", 3), rng) ||
               TapAny(Numbered("Item_Blueprint_", 4), rng) || TapAny({"Btn_Play"}, rng);
    }
    if (tapped) lastTap = Now();
    // Every screen on the road offers the child something to tap soon enough.
    ASSERT_LT(Now() - lastTap, 20.0) << "nothing to tap for 20 s; road: " << road_.str();
    Step();
  }
  EXPECT_EQ(missions, 3) << road_.str();
  EXPECT_TRUE(lobbyAfterEnding) << "the ending and the lobby after it; road: " << road_.str();
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeRoadTest,
                         testing::Values(Case{1280, 720, 1}, Case{1024, 768, 2}, Case{720, 1280, 3}),
                         [](const auto& info) {
                           const Case& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_Seed" +
                                  std::to_string(c.seed);
                         });

}  // namespace
