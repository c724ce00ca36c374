// Friends that answer: a portrait in the lobby says its hello and wiggles; a vehicle
// with nothing to do answers a press on it, one at work leaves the press to the play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/templates/Vehicles.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/render/WorldRenderer.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/FriendPortrait.h"
#include "game/vehicles/VehicleBase.h"
#include "game/vehicles/VehicleGreeting.h"
#include "support/MainSceneFixture.h"

namespace {

using eng::Vec2;

// Presses lobby portraits and a vehicle through simulated input, then reads the answers from two
// recordings: the log's lines and the audio back end's events. The portrait test uses the main
// scene, while the vehicle test builds its own camera, ground and vehicle in SetUp. The tests
// clear a recording before the press whose lines or sounds they count, so earlier ones do not add
// to the result.
int Count(const std::string& line) {
  const auto lines = eng::Log::Lines();
  return int(std::count(lines.begin(), lines.end(), line));
}

class FriendPortraitTest : public test::MainSceneTest {};

TEST_F(FriendPortraitTest, EachPortraitSaysItsOwnHelloWithItsVoiceAndWiggles) {
  const char* const names[] = {"Portrait_Kopu", "Portrait_Zeli", "Portrait_Tiko", "Portrait_Rumo"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    auto& portrait = test::Need<kr::FriendPortrait>(e(), names[i]);
    const std::string key = kr::FriendPortrait::HelloKey(portrait.character);
    // The names stand in the order of their hellos: i = 0 expects Friend_Hello_001 and i = 3
    // expects Friend_Hello_004.
    EXPECT_EQ(key, "Friend_Hello_00" + std::to_string(i + 1));
    audio().ClearEvents();
    eng::Log::Clear();
    Click(names[i]);
    EXPECT_EQ(Count("[info] Dialogue " + key), 1);
    bool voiced = false;
    for (const eng::AudioEvent& ev : audio().Events())
      voiced |= ev.kind == eng::AudioEvent::Play && ev.clip == "AudioFiles/voices/English/" + key;
    EXPECT_TRUE(voiced);
    e().RunSeconds(0.1);
    EXPECT_TRUE(portrait.wiggling());
    EXPECT_NE(portrait.transform().localScale().x, 1.0f);
    // With the 0.1 s already run, this ends past the wiggle's full length. The scale must then be
    // exactly 1, not merely near it.
    e().RunSeconds(kr::FriendPortrait::kWiggleSeconds);
    EXPECT_FALSE(portrait.wiggling());
    EXPECT_EQ(portrait.transform().localScale().x, 1.0f) << "back to rest";
  }
}

class VehicleGreetingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Object* cam = e().CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 5;
    e().Build("Ground", [](eng::Object& g) {
      g.transform().setPosition({0, -3.0f});
      g.AddComponent<eng::BoxCollider2D>()->setSize({400, 1});
    });
    kr::SettingInfo::Instance()->Load_AudioFXState();
    rumo = content::BuildRumo(nullptr, {0, -1.2f}, false)->GetComponent<kr::VehicleBase>();
    // Gives the vehicle time to settle on the ground before a press reads its bounds.
    e().RunSeconds(0.5);
  }
  // A press and release on the vehicle's cab (its face), through the input.
  void PressOnVehicle() {
    const eng::Rect body = rumo->GetComponent<eng::PolygonCollider2D>()->bounds();
    const Vec2 s = eng::Camera::main()->WorldToScreenPoint({body.x + body.w * 0.8f, body.y + body.h * 0.5f});
    // Screen points count y from the bottom and the pointer from the top: at a height of 720, a y
    // of 200 becomes 520.
    const Vec2 at{s.x, float(e().screenHeight()) - s.y};
    e().input().PushPointerDown(at);
    // Press and release get a frame each, so the input sees them one after the other.
    e().Frame();
    e().input().PushPointerUp(at);
    e().Frame();
  }
  int Honks() {
    int n = 0;
    for (const eng::AudioEvent& ev : audio().Events())
      n += ev.kind == eng::AudioEvent::Play && ev.clip == kr::VehicleGreeting::kHonkClip;
    return n;
  }
  kr::VehicleBase* rumo = nullptr;
};

TEST_F(VehicleGreetingTest, AnIdleVehicleHonksOrShoutsAndBouncesAndABusyOneDoesNot) {
  auto* greeting = rumo->GetComponent<kr::VehicleGreeting>();
  ASSERT_NE(greeting, nullptr);
  audio().ClearEvents();
  PressOnVehicle();
  EXPECT_EQ(greeting->greetings(), 1);
  EXPECT_EQ(Honks(), 1);
  EXPECT_EQ(rumo->animator()->currentStateName(), "positive");

  // A second press at once is the same greeting; one after the pause is a shout.
  PressOnVehicle();
  EXPECT_EQ(greeting->greetings(), 1);
  // Waits the whole pause on top of the frames already run, so the next press counts as a new
  // greeting.
  e().RunSeconds(kr::VehicleGreeting::kPauseSeconds);
  audio().ClearEvents();
  PressOnVehicle();
  EXPECT_EQ(greeting->greetings(), 2);
  EXPECT_EQ(Honks(), 0);
  bool shouted = false;
  // The clip is matched by its beginning alone, so whichever numbered shout is played will do.
  for (const eng::AudioEvent& ev : audio().Events())
    shouted |= ev.kind == eng::AudioEvent::Play && ev.clip.rfind("AudioFiles/voices/FX/Rumo/VoiceFX_", 0) == 0;
  EXPECT_TRUE(shouted);

  // At work, the press is the child's play and the vehicle keeps quiet.
  for (bool move : {true, false}) {
    SCOPED_TRACE(move ? "move action" : "mission action");
    // Exactly one of the two flags is set in each pass, so either alone must be enough to keep the
    // vehicle quiet.
    rumo->SetMoveAction(move);
    rumo->SetMissionAction(!move);
    // With the pause over, the silence can only come from the work, not from a greeting made too
    // recently.
    e().RunSeconds(kr::VehicleGreeting::kPauseSeconds);
    audio().ClearEvents();
    PressOnVehicle();
    EXPECT_EQ(greeting->greetings(), 2);
    EXPECT_EQ(Honks(), 0);
  }
}

}  // namespace
