// The four vehicles: driving by the held press, the engine sound, freezing, the
// animation states, Kopu's arm and shovel, and the pouring and tipping trucks, all
// as the builders put them together.
#include <gtest/gtest.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/templates/Vehicles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/missions/Mission.h"
#include "game/settings/SettingInfo.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/VehicleTest.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"
#include "game/vehicles/Vehicle_Tiko.h"
#include "game/vehicles/Vehicle_Zeli.h"
#include "support/EngineFixture.h"

namespace {

using eng::Object;
using eng::Vec2;

constexpr float kGroundTop = -2.5f;

class VehiclesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Object* cam = e().CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 5;
    e().Build("Ground", [](Object& g) {
      g.transform().setPosition({0, kGroundTop - 0.5f});
      g.AddComponent<eng::BoxCollider2D>()->setSize({400, 1});
    });
    kr::SettingInfo::Instance()->Load_AudioFXState();  // the effects switch on, as a fresh install has it
  }

  template <class V>
  V* Make(eng::Object* (*build)(eng::Object*, Vec2, bool), Vec2 pos = {0, -1.2f}, bool mirrored = false) {
    V* v = build(nullptr, pos, mirrored)->GetComponent<V>();
    e().Frame();  // first activation, and the wheels come to rest
    return v;
  }

  // Presses in top-left screen pixels, high in the sky unless told (nothing to hit there).
  void Down(float x, float y = 50) { e().input().PushPointerDown({x, y}); }
  void Move(float x, float y = 50) { e().input().PushPointerMove({x, y}); }
  void Up(float x, float y = 50) { e().input().PushPointerUp({x, y}); }
  Vec2 ScreenOf(Vec2 world) {
    const Vec2 s = eng::Camera::main()->WorldToScreenPoint(world);
    return {s.x, float(e().screenHeight()) - s.y};
  }

  // Every wheel's motor; all equal for a vehicle that hands one motor to all.
  static std::vector<eng::JointMotor2D> Motors(kr::VehicleBase* v) {
    std::vector<eng::JointMotor2D> out;
    for (auto& w : v->Wheels()) out.push_back(w.get()->motor());
    return out;
  }
  static void ExpectMotors(kr::VehicleBase* v, float speed) {
    ASSERT_FALSE(v->Wheels().empty());
    for (const auto& m : Motors(v)) {
      EXPECT_FLOAT_EQ(m.motorSpeed, speed);
      EXPECT_FLOAT_EQ(m.maxMotorTorque, 10000.0f);
    }
  }

  std::vector<eng::AudioEvent> Sounds(eng::AudioEvent::Kind kind, const std::string& clipPart) {
    std::vector<eng::AudioEvent> out;
    for (const auto& ev : audio().Events())
      if (ev.kind == kind && ev.clip.find(clipPart) != std::string::npos) out.push_back(ev);
    return out;
  }
  std::vector<eng::AudioEvent> EngineSounds(eng::AudioEvent::Kind kind) { return Sounds(kind, kr::VehicleBase::kEngineClip); }
  std::vector<double> VoiceTimes(const std::string& vehicle) {
    std::vector<double> out;
    for (const auto& ev : Sounds(eng::AudioEvent::Play, "voices/FX/" + vehicle + "/VoiceFX_00")) out.push_back(ev.time);
    return out;
  }
};

// Stands in for a mission objective: hears the vehicles' named messages.
class Receiver : public kr::MissionObject {
  KR_COMPONENT(Receiver, kr::MissionObject)
  KR_METHOD_TABLE()
 public:
  std::vector<float> added;
  std::vector<double> completes;
  void AddComplete(float v) { added.push_back(v); }
  void MissionComplete() { completes.push_back(eng::Time::time()); }
};
KR_METHODS(Receiver, KR_BIND(Receiver, AddComplete), KR_BIND(Receiver, MissionComplete))

// --- what it looks like ------------------------------------------------------------------

class VehiclesLookTest : public VehiclesTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override { cfg.createRenderer = true; }
  // The mission ground picture under the physics ground, so a screenshot shows where
  // the wheels should stand (its grass edge is 40 px below the picture's top).
  void DrawGround() {
    for (float x : {-20.48f, 0.0f, 20.48f}) {
      Object* g = e().CreateObject("GroundPicture");
      g->transform().setPosition({x, kGroundTop});
      auto* sr = g->AddComponent<eng::SpriteRenderer>();
      sr->sprite = eng::Resources::LoadSprite("world/ground", {0.5f, 1.0f - 40.0f / 400.0f}, 100);
      sr->sortingOrder = 0;
    }
  }
  // Pixels of the last frame drawn with the dirt's fill colours (the metaball fill in
  // its shades, 0xa86a3a at full light), inside a box given in world space. Boxes stay
  // above the grass: the soil of the ground picture below it is brown too.
  int DirtPixels(Vec2 worldMin, Vec2 worldMax) {
    const Vec2 a = ScreenOf(worldMin), b = ScreenOf(worldMax);
    SDL_Rect rect{int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), int(std::abs(b.x - a.x)),
                  int(std::abs(b.y - a.y))};
    EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= e().screenWidth() && rect.y + rect.h <= e().screenHeight())
        << "the box is off the screen";
    std::vector<std::uint32_t> px(std::size_t(rect.w) * std::size_t(rect.h));
    EXPECT_EQ(SDL_RenderReadPixels(e().renderer()->sdl(), &rect, SDL_PIXELFORMAT_RGBA8888, px.data(), rect.w * 4), 0);
    int n = 0;
    for (std::uint32_t p : px) {
      const int r = int(p >> 24), g = int((p >> 16) & 0xff), bl = int((p >> 8) & 0xff);
      n += r >= 110 && r <= 210 && g * 100 >= r * 52 && g * 100 <= r * 74 && bl * 100 <= r * 48;
    }
    return n;
  }
  // The box a pour from this spawner falls through: from its mouth down to the grass.
  int PourPixels(const eng::MetaballSpawner* s) {
    const Vec2 mouth = s->transform().position();
    return DirtPixels({mouth.x - 0.5f, kGroundTop + 0.05f}, {mouth.x + 0.5f, mouth.y});
  }
  std::string Shot(const char* name) {
    e().RenderNow();
    const auto path = test::TempDir(name) / (std::string(name) + ".png");
    EXPECT_TRUE(e().renderer()->SaveScreenshot(path.string()));
    std::printf("screenshot: %s\n", path.c_str());
    return path.string();
  }
};

// Every wheel rests on the ground and no body sinks into it, with the pictures where
// the physics is; then the pours and the tipped load show where they fall. The
// screenshots are there for a person to look at as well.
TEST_F(VehiclesLookTest, AllFourStandOnTheirWheels) {
  DrawGround();
  std::vector<Object*> vehicles = {content::BuildKopu(nullptr, {-6.5f, -1.2f}), content::BuildTiko(nullptr, {-0.5f, -1.2f}),
                                   content::BuildZeli(nullptr, {3.8f, -1.2f}),
                                   content::BuildRumo(nullptr, {8.0f, -1.2f}, true)};
  e().RunSeconds(2.0);
  for (Object* v : vehicles) {
    SCOPED_TRACE(v->name());
    EXPECT_NEAR(v->transform().rotation(), 0.0f, 1.0f);
    for (auto* c : v->GetComponentsInChildren<eng::CircleCollider2D>()) {
      if (c->isTrigger()) continue;
      // The wheels (bodies of their own) on the ground; Rumo's skids (shapes of its
      // body) clear of it.
      if (c->gameObject()->GetComponent<eng::Rigidbody2D>())
        EXPECT_NEAR(c->bounds().y, kGroundTop, 0.04f) << c->gameObject()->name();
      else
        EXPECT_GT(c->bounds().y, kGroundTop + 0.15f) << c->gameObject()->name();
    }
    EXPECT_GT(v->GetComponent<eng::PolygonCollider2D>()->bounds().y, kGroundTop + 0.1f);
  }
  Shot("vehicles_rest");
  auto* kopu = vehicles[0]->GetComponent<kr::Vehicle_Kopu>();
  eng::MetaballSpawner* tiko = vehicles[1]->GetComponent<kr::Vehicle_Tiko>()->spawner.get();
  eng::MetaballSpawner* zeli = vehicles[2]->GetComponent<kr::Vehicle_Zeli>()->spawner.get();
  auto* rumo = vehicles[3]->GetComponent<kr::Vehicle_Rumo>();
  ASSERT_TRUE(tiko && zeli && rumo->spawner);
  for (auto* s : {tiko, zeli}) EXPECT_EQ(PourPixels(s), 0) << "no dirt under a closed chute";
  const Vec2 rumoMouth = rumo->spawner.get()->transform().position();
  // Behind Rumo (mirrored: to its right), where its load lands when it tips.
  const Vec2 tipMin{rumoMouth.x - 0.5f, kGroundTop + 0.05f}, tipMax{rumoMouth.x + 2.5f, kGroundTop + 0.8f};
  eng::Camera::main()->transform().setPosition({8, 0});
  e().RenderNow();
  EXPECT_EQ(DirtPixels(tipMin, tipMax), 0);
  eng::Camera::main()->transform().setPosition({0, 0});

  // At work: Kopu scooped and glad, Tiko and Zeli pouring: dirt falls from both chutes.
  kopu->PlayShovel(false);
  kopu->PlayAnimation("positive");
  tiko->SetStop(false);
  zeli->SetStop(false);
  rumo->SetMoveAction(true);
  e().RunSeconds(0.3);
  Shot("vehicles_glad");
  for (auto* s : {tiko, zeli}) EXPECT_GT(PourPixels(s), 400) << s->gameObject()->Path();
  e().RunSeconds(1.0);
  tiko->SetStop(true);
  zeli->SetStop(true);
  e().RunSeconds(2.0);
  // Rumo tips its load: it lies on the ground behind the truck.
  rumo->SetMissionAction(true);
  e().RunSeconds(3.5);
  eng::Camera::main()->transform().setPosition({8, 0});
  Shot("vehicles_work");
  EXPECT_GT(DirtPixels(tipMin, tipMax), 1500);
}

// --- the rig: the art's points are the only source --------------------------------------

std::vector<std::string> RigErrors() {
  std::vector<std::string> out;
  for (const std::string& l : eng::Log::Lines())
    if (l.find("vehicles/rig.json") != std::string::npos) out.push_back(l);
  return out;
}

// The shipped rig holds every point and outline the builders read: a renamed or
// dropped key fails here, named in the error line.
TEST_F(VehiclesTest, TheShippedRigHoldsEveryPointTheBuildersRead) {
  eng::Log::Clear();
  for (auto* build : {content::BuildKopu, content::BuildTiko, content::BuildZeli, content::BuildRumo})
    build(nullptr, {0, -1.2f}, false);
  EXPECT_EQ(RigErrors(), std::vector<std::string>{});
}

// A rig with an entry taken away (or spoiled): the vehicle is still built, and the
// log names exactly what is missing.
class RigTest : public VehiclesTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    assets_ = test::TempDir("assets");
    std::filesystem::create_directories(assets_ / "vehicles");
    cfg.assetsDir = assets_;
  }
  void WriteRig(const nlohmann::json& rig) { std::ofstream(assets_ / "vehicles" / "rig.json") << rig.dump(); }
  std::filesystem::path assets_;
};

TEST_F(RigTest, AMissingOrSpoiledEntryIsAnErrorNamingIt) {
  const nlohmann::json shipped =
      nlohmann::json::parse(std::ifstream(std::filesystem::path(KR_DEFAULT_ASSETS) / "vehicles" / "rig.json"));
  struct Case {
    const char* vehicle;
    const char* part;
    const char* key;  // null: the vehicle's whole entry
    bool spoil;       // a string where numbers belong, instead of no entry
    Object* (*build)(Object*, Vec2, bool);
    std::string error;
  };
  const Case cases[] = {
      {"Kopu", "body", "ground_y", false, content::BuildKopu, "Kopu.body.ground_y is missing or not a number"},
      {"Kopu", "shovel", "outline", false, content::BuildKopu, "Kopu.shovel.outline is missing or not a list of [x, y] points"},
      {"Tiko", "chute", "spout", true, content::BuildTiko, "Tiko.chute.spout is missing or not an [x, y] point"},
      {"Zeli", "body", "hull", false, content::BuildZeli, "Zeli.body.hull is missing or not a list of [x, y] points"},
      {"Rumo", "trunk", "tailgate", false, content::BuildRumo, "Rumo.trunk.tailgate is missing or not a number"},
      {"Rumo", nullptr, nullptr, false, content::BuildRumo, "no entry for Rumo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + "." + (c.part ? c.part : "") + "." + (c.key ? c.key : ""));
    nlohmann::json rig = shipped;
    if (!c.part) rig.erase(c.vehicle);
    else if (c.spoil) rig[c.vehicle][c.part][c.key] = "left";
    else rig[c.vehicle][c.part].erase(c.key);
    WriteRig(rig);
    eng::Log::Clear();
    ASSERT_NE(c.build(nullptr, {0, -1.2f}, false), nullptr);
    const std::vector<std::string> errors = RigErrors();
    ASSERT_FALSE(errors.empty());
    for (const std::string& line : errors)  // every line is about the one entry taken away
      EXPECT_NE(line.find(c.error), std::string::npos) << line;
  }
}

// --- driving (the base drive step) ----------------------------------------------------------

using DriveTest = VehiclesTest;

TEST_F(DriveTest, TheHalfOfTheScreenUnderThePressSetsTheSpeed) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->SetMoveAction(true);
  struct Case {
    float x, speed;
  };
  for (Case c : {Case{0, -1000}, Case{639.5f, -1000}, Case{640, 1000}, Case{1279, 1000}}) {
    SCOPED_TRACE(c.x);
    Down(c.x);
    e().Frame();
    ExpectMotors(zeli, c.speed);
    Up(c.x);
    e().Frame();
  }
}

TEST_F(DriveTest, SlidingAcrossTheMiddleReversesInTheSameFrame) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->SetMoveAction(true);
  Down(900);
  e().Frame();
  ExpectMotors(zeli, 1000);
  Move(300);
  e().Frame();
  ExpectMotors(zeli, -1000);
  Move(640);
  e().Frame();
  ExpectMotors(zeli, 1000);
}

TEST_F(DriveTest, HoldingTheRightHalfDrivesRightAndTheReleaseBrakes) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->SetMoveAction(true);
  const float x0 = zeli->transform().position().x;
  Down(1000);
  e().RunSeconds(1.0);
  const float speed = zeli->rigidbody2D.get()->velocity().Length();
  EXPECT_GT(zeli->transform().position().x, x0 + 1.0f);
  // The engine's pitch rises with the chassis' speed.
  ASSERT_FALSE(EngineSounds(eng::AudioEvent::Pitch).empty());
  EXPECT_NEAR(EngineSounds(eng::AudioEvent::Pitch).back().pitch, 1 + 0.25f * speed, 0.01f);

  Up(1000);
  e().Frame();
  ExpectMotors(zeli, 0);
  const std::size_t pitches = EngineSounds(eng::AudioEvent::Pitch).size();
  e().RunSeconds(2.0);
  EXPECT_LT(zeli->rigidbody2D.get()->velocity().Length(), 0.2f);
  // The engine goes on looping at the pitch it had.
  EXPECT_TRUE(EngineSounds(eng::AudioEvent::Stop).empty());
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Pitch).size(), pitches);
}

// A heap poured and left to settle, then kept settled or shaken loose just before a
// truck drives into it: settled dirt gives way as loose dirt does. A heap of grains is
// chaotic (how fast a truck climbs one differs from heap to heap), so the claim is
// made of five heaps, poured with the spout swaying more or less widely, each way in a
// world of its own: over them all the truck gets about as far into settled dirt as
// into loose dirt, and always past the heap's crest (about x = 5; its foot is at
// about x = 3).
class HeapDriveTest : public VehiclesTest {
 protected:
  // How far the truck has come after 3 s of driving, and after 6 s.
  std::pair<float, float> Drive(float sway, bool keepSettled) {
    auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
    zeli->SetMoveAction(true);
    Object* hopper = e().CreateObject("Hopper");
    auto* s = hopper->AddComponent<eng::MetaballSpawner>();
    s->emissionInterval = 0.01f;
    s->launchVelocity = {0, -1};
    s->SetStop(false);
    for (int f = 0; f < 60; ++f) {
      hopper->transform().setPosition({5.0f + sway * std::sin(float(f) * 0.2f), -1.0f});
      e().Frame();
    }
    s->SetStop(true);
    e().RunSeconds(4.0);
    std::vector<eng::Rigidbody2D*> grains;
    for (auto& o : s->pool())
      if (o.get()->activeSelf()) grains.push_back(o.get()->GetComponent<eng::Rigidbody2D>());
    int settled = 0;
    for (auto* g : grains) settled += g->isSettled();
    EXPECT_GT(settled, int(grains.size()) * 3 / 4);
    if (!keepSettled)
      for (auto* g : grains) g->setCanSettle(false);
    Down(1000);
    e().RunSeconds(3.0);
    const float early = zeli->transform().position().x;
    e().RunSeconds(3.0);
    Up(1000);
    return {early, zeli->transform().position().x};
  }
};

TEST_F(HeapDriveTest, AVehicleMeetsSettledDirtAsItMeetsLooseDirt) {
  float settledWay = 0, looseWay = 0;
  bool first = true;
  for (float sway : {1.3f, 1.4f, 1.5f, 1.6f, 1.7f})
    for (bool keepSettled : {true, false}) {
      if (!first) {
        TearDown();
        SetUp();
      }
      first = false;
      const auto [early, late] = Drive(sway, keepSettled);
      (keepSettled ? settledWay : looseWay) += early;
      EXPECT_GT(late, 6.0f) << (keepSettled ? "settled" : "loose") << " heap poured with a sway of " << sway;
    }
  EXPECT_GT(settledWay, 0.9f * looseWay) << "after 3 s, summed over the heaps";
}

TEST_F(DriveTest, AReleaseWhileDrivingIsOffIsMissedUntilTheNextRelease) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->SetMoveAction(true);
  Down(100);
  e().Frame();
  zeli->SetMoveAction(false);
  ExpectMotors(zeli, 0);
  Up(100);
  e().RunFrames(3);
  ExpectMotors(zeli, 0);  // not driving meanwhile
  zeli->SetMoveAction(true);
  e().Frame();
  ExpectMotors(zeli, -1000);  // drives on toward where the pointer was, without a press
  Down(1000);
  Up(1000);
  e().RunFrames(2);
  ExpectMotors(zeli, 0);
}

TEST_F(DriveTest, WithoutTheMoveActionPressesAreIgnored) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  const float x0 = zeli->transform().position().x;
  Down(1200);
  e().RunSeconds(1.0);
  ExpectMotors(zeli, 0);
  EXPECT_NEAR(zeli->transform().position().x, x0, 0.02f);
  EXPECT_FALSE(zeli->move);
}

// --- the engine sound, freezing, animation ---------------------------------------------------

using VehicleBaseTest = VehiclesTest;

TEST_F(VehicleBaseTest, EitherActionRestartsTheEngineLoop) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  EXPECT_TRUE(EngineSounds(eng::AudioEvent::Play).empty());
  zeli->SetMoveAction(true);
  ASSERT_EQ(EngineSounds(eng::AudioEvent::Play).size(), 1u);
  EXPECT_TRUE(EngineSounds(eng::AudioEvent::Play)[0].loop);
  e().RunSeconds(0.5);
  zeli->SetMissionAction(true);
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Play).size(), 2u);
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Stop).size(), 1u);  // the old voice ends: from the beginning
  zeli->SetMissionAction(false);
  zeli->SetMoveAction(false);
  e().RunSeconds(0.5);
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Stop).size(), 1u);  // switching off never stops it
}

TEST_F(VehicleBaseTest, TurningEffectsOffSilencesTheEngineAtItsNextAccess) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->SetMoveAction(true);
  Down(1000);
  e().Frame();
  kr::SettingInfo::Instance()->Save_AudioFXState(false);
  EXPECT_TRUE(EngineSounds(eng::AudioEvent::Volume).empty() || EngineSounds(eng::AudioEvent::Volume).back().volume == 1);
  e().Frame();  // the held press touches the engine again
  ASSERT_FALSE(EngineSounds(eng::AudioEvent::Volume).empty());
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Volume).back().volume, 0.0f);

  // Without a press, the next switch-on is the next access.
  Up(1000);
  e().Frame();
  kr::SettingInfo::Instance()->Save_AudioFXState(true);
  zeli->SetMissionAction(true);
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Play).back().volume, 1.0f);
}

TEST_F(VehicleBaseTest, FixBodyHoldsTheChassisAndReleasesEveryConstraint) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->rigidbody2D.get()->setConstraints(eng::RigidbodyConstraints2D::FreezeRotation);  // as a scene might
  zeli->FixBody(true);
  EXPECT_EQ(zeli->rigidbody2D.get()->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
  zeli->SetMoveAction(true);
  const Vec2 p0 = zeli->transform().position();
  Down(1200);
  e().RunSeconds(1.0);
  EXPECT_NEAR(zeli->transform().position().x, p0.x, 0.01f);
  zeli->FixBody(false);
  EXPECT_EQ(zeli->rigidbody2D.get()->constraints(), eng::RigidbodyConstraints2D::None);
  e().RunSeconds(1.0);
  EXPECT_GT(zeli->transform().position().x, p0.x + 0.5f);
}

// The outlines the rescue and the drive measure are those of the colliders there now:
// one added to the chassis counts, a wheel switched off does not, a destroyed one is
// gone.
TEST_F(VehicleBaseTest, TheBodyOutlinesFollowCollidersThatComeAndGo) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  e().Frame();
  const std::size_t n = zeli->BodyOutlines().size();
  ASSERT_GE(n, 2u);
  auto* extra = zeli->rigidbody2D.get()->gameObject()->AddComponent<eng::BoxCollider2D>();
  extra->setSize({4, 0.5f});
  e().Frame();
  const std::vector<eng::Rect> more = zeli->BodyOutlines();
  ASSERT_EQ(more.size(), n + 1);
  const eng::Vec2 span = zeli->SpanX();
  EXPECT_LE(span.x, zeli->rigidbody2D.get()->transform().position().x - 1.9f);
  eng::Object* wheel = zeli->Wheels().front().get()->connectedBody()->gameObject();
  wheel->SetActive(false);
  e().Frame();
  EXPECT_EQ(zeli->BodyOutlines().size(), n);
  wheel->SetActive(true);
  e().Frame();
  EXPECT_EQ(zeli->BodyOutlines().size(), n + 1);
  e().Destroy(extra);
  e().Frame();
  EXPECT_EQ(zeli->BodyOutlines().size(), n);
}

TEST_F(VehicleBaseTest, AVehicleWithoutBodyOrWheelsDrivesNothing) {
  Object* o = e().CreateObject("Bare");
  auto* v = o->AddComponent<kr::VehicleBase>();
  e().Frame();
  v->FixBody(true);  // nothing to hold
  v->SetMoveAction(true);
  Down(1000);
  e().RunFrames(3);
  EXPECT_TRUE(v->Wheels().empty());
  ASSERT_FALSE(EngineSounds(eng::AudioEvent::Play).empty());
  for (const auto& ev : EngineSounds(eng::AudioEvent::Pitch)) EXPECT_EQ(ev.pitch, 1.0f);
}

TEST_F(VehicleBaseTest, PositivePlaysOnceWithHappyEyesThenReturnsToIdle) {
  auto* kopu = Make<kr::Vehicle_Kopu>(content::BuildKopu);
  auto* sa = kopu->GetComponent<eng::SkeletonAnimation>();
  auto eyes = [&] {
    sa->ApplyPose();
    return sa->skeleton().FindPart("eyes_happy")->visible;
  };
  EXPECT_EQ(kopu->animator()->currentStateName(), "idle");
  EXPECT_EQ(sa->animationState().GetCurrent(0)->animationName, "idle");
  EXPECT_TRUE(sa->animationState().GetCurrent(0)->loop);
  EXPECT_FALSE(eyes());

  kopu->PlayAnimation("positive");
  EXPECT_EQ(kopu->animator()->currentStateName(), "positive");
  EXPECT_EQ(sa->animationState().GetCurrent(0)->animationName, "positive");
  EXPECT_FALSE(sa->animationState().GetCurrent(0)->loop);
  EXPECT_TRUE(eyes());
  e().RunSeconds(1.5);
  EXPECT_EQ(kopu->animator()->currentStateName(), "idle");
  EXPECT_FALSE(eyes());
}

TEST_F(VehicleBaseTest, TheRightArrowDriverSwitchesMotorsAndLeavesTheVehicleAlone) {
  auto* kopu = Make<kr::Vehicle_Kopu>(content::BuildKopu);
  auto* driver = kopu->gameObject()->AddComponent<kr::VehicleTest>();
  for (auto& w : kopu->Wheels()) driver->wheels.push_back(w);
  e().input().PushKeyDown("Right");
  e().Frame();
  for (auto& w : kopu->Wheels()) {
    EXPECT_TRUE(w.get()->useMotor());
    EXPECT_EQ(w.get()->motor().motorSpeed, 150.0f);
    EXPECT_EQ(w.get()->motor().maxMotorTorque, 10000.0f);
  }
  e().RunSeconds(1.0);
  e().input().PushKeyUp("Right");
  e().Frame();
  for (auto& w : kopu->Wheels()) EXPECT_FALSE(w.get()->useMotor());
  EXPECT_FALSE(kopu->GetMoveAction());
  EXPECT_FALSE(kopu->move);
  EXPECT_EQ(kopu->currentMotor().motorSpeed, 0.0f);
}

// --- Kopu -------------------------------------------------------------------------------------

class KopuTest : public VehiclesTest {
 protected:
  void SetUp() override {
    VehiclesTest::SetUp();
    kopu = Make<kr::Vehicle_Kopu>(content::BuildKopu, {-3, -1.2f});
  }
  float Angle() { return kopu->tf_shovel.get()->transform().localRotation(); }
  // Frames run until `done` holds (at most two seconds of them).
  template <class F>
  int FramesUntil(F done) {
    int n = 0;
    while (!done() && n < 120) {
      e().Frame();
      ++n;
    }
    return n;
  }
  float DirtHeight() { return kopu->tf_dirtimg.get()->transform().localScale().y; }
  kr::Vehicle_Kopu* kopu = nullptr;
};

TEST_F(KopuTest, TheShovelClosesInAFifthAndOpensInTwoFifthsOfASecond) {
  kopu->PlayShovel(true);  // already open: nothing at all
  EXPECT_FALSE(kopu->openTaskRunning());
  EXPECT_TRUE(VoiceTimes("Kopu").empty());

  // Each task takes its first pass at once; the frame count allows for the float sum
  // of the frame times landing a hair under 1.
  kopu->PlayShovel(false);
  EXPECT_FALSE(kopu->collider_shovel.get()->isTrigger());
  EXPECT_NEAR(Angle(), kr::ShovelAngle(-25, -120, 1.0f / 12), 1e-3f);
  EXPECT_NEAR(DirtHeight(), 1.0f / 12, 1e-4f);
  int frames = FramesUntil([&] { return Angle() == -120.0f; });
  EXPECT_TRUE(frames == 11 || frames == 12) << frames;  // 0.2 s
  EXPECT_FLOAT_EQ(DirtHeight(), 1);
  e().Frame();
  EXPECT_TRUE(kopu->closeTaskRunning());  // one frame more
  e().Frame();
  EXPECT_FALSE(kopu->closeTaskRunning());

  kopu->colMeta = 7;
  kopu->PlayShovel(true);
  EXPECT_TRUE(kopu->collider_shovel.get()->isTrigger());
  e().RunFrames(4);  // t about 0.21: no pour yet, the dirt untouched
  EXPECT_TRUE(kopu->spawner.get()->stop());
  EXPECT_FLOAT_EQ(DirtHeight(), 1);
  e().RunFrames(3);  // t about 0.33
  EXPECT_FALSE(kopu->spawner.get()->stop());
  EXPECT_NEAR(DirtHeight(), 1 - 8.0f / 24, 1e-3f);
  frames = FramesUntil([&] { return Angle() == -25.0f; });
  EXPECT_TRUE(frames == 16 || frames == 17) << frames;  // 0.4 s in all
  EXPECT_TRUE(kopu->openTaskRunning());
  EXPECT_EQ(kopu->colMeta, 7);
  EXPECT_FALSE(kopu->spawner.get()->stop());
  e().Frame();  // the frame after t reached 1 ends the pour
  EXPECT_FALSE(kopu->openTaskRunning());
  EXPECT_TRUE(kopu->spawner.get()->stop());
  EXPECT_EQ(kopu->colMeta, 0);
  EXPECT_LT(DirtHeight(), 0.05f);  // left at the step before the last
}

TEST_F(KopuTest, AnOpenDuringACloseRunsBesideItFromTheAngleReached) {
  kopu->PlayShovel(false);
  e().RunFrames(5);  // the close is half way
  const float reached = Angle();
  EXPECT_NEAR(reached, kr::ShovelAngle(-25, -120, 0.5f), 1e-3f);
  kopu->PlayShovel(true);
  EXPECT_TRUE(kopu->closeTaskRunning());
  EXPECT_TRUE(kopu->openTaskRunning());
  EXPECT_NEAR(Angle(), kr::ShovelAngle(reached, -25, 1.0f / 24), 1e-3f);
  e().RunSeconds(0.5);
  EXPECT_FALSE(kopu->closeTaskRunning());
  EXPECT_FALSE(kopu->openTaskRunning());
  EXPECT_NEAR(Angle(), -25, 1e-3f);
  EXPECT_TRUE(kopu->preopen);
}

TEST_F(KopuTest, TheTwentiethForeignParticleClosesTheShovel) {
  Object* other = e().CreateObject("OtherSpawner");
  other->transform().setPosition({20, 5});
  auto* foreign = other->AddComponent<eng::MetaballSpawner>();
  foreign->particleTemplate = content::DirtParticleTemplate("Dirt_Tiko");
  foreign->poolSize = 22;
  e().Frame();
  auto particle = [](eng::MetaballSpawner* s, int i) { return s->pool()[std::size_t(i)].get()->GetComponent<eng::MetaballParticle>(); };

  // Its own dirt is neither shortened nor counted.
  kopu->CollisionMetaball(particle(kopu->spawner.get(), 0));
  EXPECT_EQ(kopu->colMeta, 0);
  EXPECT_LT(particle(kopu->spawner.get(), 0)->lifetime(), 0.0f);

  for (int i = 0; i < 19; ++i) kopu->CollisionMetaball(particle(foreign, i));
  EXPECT_EQ(kopu->colMeta, 19);
  EXPECT_TRUE(kopu->preopen);
  EXPECT_FLOAT_EQ(particle(foreign, 5)->lifetime(), 0.1f);
  kopu->CollisionMetaball(particle(foreign, 19));
  EXPECT_FALSE(kopu->preopen);
  EXPECT_TRUE(kopu->closeTaskRunning());
  kopu->CollisionMetaball(particle(foreign, 20));  // closed: counted, shortened, nothing else
  EXPECT_EQ(kopu->colMeta, 21);
  EXPECT_FLOAT_EQ(particle(foreign, 20)->lifetime(), 0.1f);
}

TEST_F(KopuTest, LooseDirtFallingIntoTheOpenShovelFillsIt) {
  const eng::Rect bucket = kopu->collider_shovel.get()->bounds();
  // Built as a vehicle's spawner is, so its pool is made of dirt grains.
  eng::MetaballSpawner* foreign = nullptr;
  e().Build("OtherSpawner", [&](Object& other) {
    other.transform().setPosition(bucket.Center() + Vec2{0, 1.0f});
    foreign = other.AddComponent<eng::MetaballSpawner>();
    foreign->particleTemplate = content::DirtParticleTemplate("Dirt_Zeli");
    foreign->poolSize = 40;
    foreign->emissionInterval = 0.02f;
    foreign->launchVelocity = {0, -1};
  });
  foreign->SetStop(false);
  e().RunSeconds(1.5);
  EXPECT_FALSE(kopu->preopen);
  EXPECT_GE(kopu->colMeta, 20);
}

TEST_F(KopuTest, TheShovelSpeaksAtMostOnceInThreeSeconds) {
  kopu->PlayShovel(false);
  ASSERT_EQ(VoiceTimes("Kopu").size(), 1u);
  e().RunSeconds(0.4);
  kopu->PlayShovel(true);
  EXPECT_EQ(VoiceTimes("Kopu").size(), 1u);
  e().RunSeconds(2.5);  // 2.9 s since the line
  kopu->PlayShovel(false);
  EXPECT_EQ(VoiceTimes("Kopu").size(), 1u);
  e().RunSeconds(0.2);
  kopu->PlayShovel(true);
  EXPECT_EQ(VoiceTimes("Kopu").size(), 2u);
}

TEST_F(KopuTest, TheArmEndFollowsTheDragATenthAtATimeInsideItsBox) {
  kopu->SetMissionAction(true);
  eng::Transform& arm = kopu->tf_arm.get()->transform();
  const Vec2 start = arm.position();
  const Vec2 target = arm.parent()->TransformPoint({5, 1});
  Down(ScreenOf(target).x, ScreenOf(target).y);
  e().Frame();
  EXPECT_NEAR(kopu->curMousePos.x, target.x, 0.02f);
  EXPECT_NEAR(arm.position().x, start.x + (target.x - start.x) * 0.1f, 0.01f);
  EXPECT_NEAR(arm.position().y, start.y + (target.y - start.y) * 0.1f, 0.01f);
  Up(0);
  e().Frame();

  // Beyond the box the arm end stays on its edge.
  struct Case {
    Vec2 topLeft, local;
  };
  for (Case c : {Case{{1279, 0}, {6.5f, kopu->shovellimit_y_max}}, Case{{0, 719}, {2.5f, kopu->shovellimit_y_min}}}) {
    Down(c.topLeft.x, c.topLeft.y);
    e().RunSeconds(2.0);
    EXPECT_FLOAT_EQ(arm.localPosition().x, c.local.x);
    EXPECT_FLOAT_EQ(arm.localPosition().y, c.local.y);
    Up(c.topLeft.x, c.topLeft.y);
    e().Frame();
  }

  // Without the mission action the arm stays put, while the wheels drive.
  kopu->SetMissionAction(false);
  kopu->SetMoveAction(true);
  const Vec2 local = arm.localPosition();
  Down(1200, 0);
  e().RunSeconds(0.5);
  EXPECT_EQ(arm.localPosition(), local);
  ExpectMotors(kopu, 1000);
}

// Drags anywhere, even far behind and above the cab, never pose the arm across it:
// no opaque pixel of the boom, the stick or the shovel lies over the cab (the body's
// outline above the deck), facing either way.
TEST_F(KopuTest, NoDragPosesTheArmAcrossTheCab) {
  // Samples of the arm's pictures that fall inside the cab of `v`, in its own space.
  auto armPixelsOverTheCab = [](kr::Vehicle_Kopu* v) {
    Object* body = v->gameObject();
    // The cab: the box round the hull's points above the deck.
    constexpr float bottom = 0.25f;
    float left = 1e9f, right = -1e9f, top = -1e9f;
    for (Vec2 p : v->GetComponent<eng::PolygonCollider2D>()->points())
      if (p.y >= bottom) left = std::min(left, p.x), right = std::max(right, p.x), top = std::max(top, p.y);
    int inside = 0;
    for (const char* part : {"Boom", "Stick", "Arm"})
      for (auto* sr : body->Find(part)->GetComponentsInChildren<eng::SpriteRenderer>()) {
        Vec2 q[4], uv[4];
        if (!sr->WorldQuad(q, uv)) continue;
        const eng::Texture& tex = *sr->sprite->texture;
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i)
          for (int j = 0; j <= kSteps; ++j) {
            const float s = float(i) / kSteps, t = float(j) / kSteps;
            auto mix = [&](const Vec2* c) { return (c[0] * (1 - s) + c[1] * s) * (1 - t) + (c[3] * (1 - s) + c[2] * s) * t; };
            const Vec2 at = body->transform().InverseTransformPoint(mix(q)), px = mix(uv);
            if (tex.AlphaAt(int(px.x * tex.width()), int(tex.height() - px.y * tex.height())) < 128) continue;
            inside += at.x > left && at.x < right && at.y > bottom && at.y < top;
          }
      }
    return inside;
  };
  struct Case {
    bool mirrored;
    Vec2 target;  // in the vehicle's own space, as a child might drag
  };
  for (Case c : {Case{false, {2.5f, 2.0f}}, Case{false, {1.0f, 5.0f}}, Case{false, {-2.0f, 3.0f}},
                 Case{false, {2.5f, 1.0f}}, Case{false, {0.0f, 0.0f}}, Case{false, {2.5f, -0.4f}},
                 Case{true, {2.5f, 2.0f}}, Case{true, {-2.0f, 3.0f}}}) {
    SCOPED_TRACE(testing::Message() << "mirrored " << c.mirrored << " target " << c.target.x << "," << c.target.y);
    auto* v = c.mirrored ? Make<kr::Vehicle_Kopu>(content::BuildKopu, {3, -1.2f}, true) : kopu;
    v->SetMissionAction(true);
    const Vec2 at = ScreenOf(v->transform().TransformPoint(c.target));
    Down(at.x, at.y);
    e().RunSeconds(2.0);
    const Vec2 end = v->tf_arm.get()->transform().localPosition();
    EXPECT_GE(end.x, kr::Vehicle_Kopu::kArmMinX);
    EXPECT_LE(end.y, v->shovellimit_y_max + 1e-4f);
    EXPECT_EQ(armPixelsOverTheCab(v), 0);
    Up(at.x, at.y);
    e().Frame();
    v->SetMissionAction(false);
    if (c.mirrored) e().Destroy(v->gameObject());
  }
}

TEST_F(KopuTest, APressOnTheVehicleHopsOnlyWhileItMayDrive) {
  struct Case {
    bool zeli, moveAction;
  };
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "zeli " << c.zeli << " move " << c.moveAction);
    kr::VehicleBase* v = kopu;
    if (c.zeli) v = Make<kr::Vehicle_Zeli>(content::BuildZeli, {4, -1.2f});
    v->SetMoveAction(c.moveAction);
    e().RunSeconds(0.5);
    const eng::Rect body = v->GetComponent<eng::PolygonCollider2D>()->bounds();
    const Vec2 at = ScreenOf(body.Center() + Vec2{0, body.h * 0.25f});
    Down(at.x, at.y);
    e().Frame();
    if (c.moveAction) EXPECT_GT(v->rigidbody2D.get()->velocity().y, 0.8f);
    else EXPECT_NEAR(v->rigidbody2D.get()->velocity().y, 0.0f, 0.1f);
    Up(at.x, at.y);
    e().RunSeconds(1.0);
    v->SetMoveAction(false);
    if (c.zeli) e().Destroy(v->gameObject());
  }
}

TEST_F(KopuTest, TheDumpZoneOpensTheShovelAndReportsEveryEntry) {
  auto* receiver = e().CreateObject("Objective")->AddComponent<Receiver>();
  Object* zone = content::BuildDumpZone(nullptr, {20, 5}, {1, 1}, kopu, receiver);
  kopu->PlayShovel(false);
  e().RunSeconds(0.3);
  const Vec2 tip = kopu->gameObject()->Find("Arm/Shovel/ShovelPicture/ShovelTip")->transform().position();
  zone->transform().setPosition(tip);
  e().Frame();
  EXPECT_TRUE(kopu->preopen);
  EXPECT_TRUE(kopu->openTaskRunning());
  ASSERT_EQ(receiver->added.size(), 1u);
  EXPECT_GE(receiver->added[0], 0.1f);
  EXPECT_LE(receiver->added[0], 0.3f);

  // An entry with the shovel open still reports; other colliders (the bucket) do not.
  zone->transform().setPosition({20, 5});
  e().RunSeconds(0.5);
  zone->transform().setPosition(kopu->gameObject()->Find("Arm/Shovel/ShovelPicture/ShovelTip")->transform().position());
  e().Frame();
  EXPECT_EQ(receiver->added.size(), 2u);
  EXPECT_FALSE(kopu->openTaskRunning());
}

TEST_F(KopuTest, ATipStayingInTheZoneWhileTheArmMovesIsOneEntry) {
  auto* receiver = e().CreateObject("Objective")->AddComponent<Receiver>();
  const Vec2 tip = kopu->gameObject()->Find("Arm/Shovel/ShovelPicture/ShovelTip")->transform().position();
  content::BuildDumpZone(nullptr, tip, {4, 4}, kopu, receiver);
  e().RunSeconds(0.5);
  ASSERT_EQ(receiver->added.size(), 1u);
  for (int i = 0; i < 20; ++i) {
    kopu->tf_arm.get()->transform().setLocalPosition(kopu->tf_arm.get()->transform().localPosition() + Vec2{0.02f, 0});
    e().Frame();
  }
  EXPECT_EQ(receiver->added.size(), 1u);
}

TEST_F(KopuTest, TheForkScoopsOnlyTheNextPileAndOnlyWhileOpen) {
  kr::DirtSprites* set = nullptr;
  std::vector<eng::Collider2D*> piles;
  e().Build("Piles", [&](Object& o) {
    o.transform().setPosition({30, 0});
    set = o.AddComponent<kr::DirtSprites>();
    set->heal = false;
    for (int i = 0; i < 2; ++i) {
      Object* p = e().CreateObject("Pile", &o);
      p->transform().setLocalPosition({float(i) * 3, 0});
      auto* box = p->AddComponent<eng::BoxCollider2D>();
      box->setIsTrigger(true);
      piles.push_back(box);
      set->dirts.emplace_back(p->AddComponent<kr::DirtSprite>());
    }
  });
  e().Frame();
  auto* fork = kopu->gameObject()->GetComponentInChildren<kr::Kopu_Fork>();
  ASSERT_NE(fork, nullptr);
  fork->OnTriggerEnter2D(piles[1]);  // out of order
  EXPECT_TRUE(kopu->preopen);
  EXPECT_EQ(set->curIndex, 0);
  fork->OnTriggerEnter2D(piles[0]);
  EXPECT_FALSE(kopu->preopen);
  EXPECT_EQ(set->curIndex, 1);
  fork->OnTriggerEnter2D(piles[1]);  // the shovel is full
  EXPECT_EQ(set->curIndex, 1);
}

// --- Tiko -------------------------------------------------------------------------------------

using TikoTest = VehiclesTest;

TEST_F(TikoTest, WithoutItsMissionActionPressesDoNothing) {
  auto* tiko = Make<kr::Vehicle_Tiko>(content::BuildTiko);
  const float x0 = tiko->transform().position().x;
  Down(1200);
  e().RunSeconds(1.0);
  EXPECT_TRUE(tiko->spawner.get()->stop());
  EXPECT_TRUE(VoiceTimes("Tiko").empty());
  ExpectMotors(tiko, 0);
  EXPECT_NEAR(tiko->transform().position().x, x0, 0.02f);
}

// Before, it poured only driving forward: a child holding towards the truck it fills
// (behind a mirrored Tiko) got no dirt at all.
TEST_F(TikoTest, ItPoursWhileDrivenEitherWayMirroredOrNot) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    auto* tiko = Make<kr::Vehicle_Tiko>(content::BuildTiko, {0, -1.2f}, mirrored);
    tiko->SetMissionAction(true);
    Down(300);
    e().Frame();
    EXPECT_FALSE(tiko->spawner.get()->stop());
    ExpectMotors(tiko, -1000);
    Move(900);
    e().Frame();
    EXPECT_FALSE(tiko->spawner.get()->stop());
    ExpectMotors(tiko, 1000);
    Up(900);
    e().Frame();
    e().Destroy(tiko->gameObject());
    e().Frame();
  }
}

TEST_F(TikoTest, TheReleaseStopsThePourAndTheTalkAndBrakes) {
  auto* tiko = Make<kr::Vehicle_Tiko>(content::BuildTiko);
  tiko->SetMissionAction(true);
  Down(1000);
  e().Frame();
  ASSERT_EQ(VoiceTimes("Tiko").size(), 1u);
  EXPECT_NEAR(VoiceTimes("Tiko")[0], e().time() - e().deltaTime(), 1e-6);  // in the frame of the press
  e().RunSeconds(4.5);
  const std::vector<double> voices = VoiceTimes("Tiko");
  ASSERT_GE(voices.size(), 2u);
  for (std::size_t i = 1; i < voices.size(); ++i) {
    EXPECT_GE(voices[i] - voices[i - 1], 2.0 - 1e-3);
    EXPECT_LE(voices[i] - voices[i - 1], 4.0 + 1.0 / 60);
  }
  EXPECT_FALSE(tiko->spawner.get()->stop());
  EXPECT_GT(tiko->spawner.get()->AliveCount(), 10);

  Up(1000);
  e().Frame();
  EXPECT_TRUE(tiko->spawner.get()->stop());
  ExpectMotors(tiko, 0);
  e().RunSeconds(5.0);
  EXPECT_EQ(VoiceTimes("Tiko").size(), voices.size());
}

TEST_F(TikoTest, TheMoveActionAlwaysLeavesTheJobOnAndTheEngineFollows) {
  auto* tiko = Make<kr::Vehicle_Tiko>(content::BuildTiko);
  tiko->SetMoveAction(false);
  EXPECT_TRUE(tiko->GetMissionAction());
  EXPECT_FALSE(tiko->GetMoveAction());
  ASSERT_FALSE(EngineSounds(eng::AudioEvent::Stop).empty());
  EXPECT_GT(EngineSounds(eng::AudioEvent::Stop).back().time, EngineSounds(eng::AudioEvent::Play).back().time - 1e-9);
  EXPECT_EQ(EngineSounds(eng::AudioEvent::Play).size(), EngineSounds(eng::AudioEvent::Stop).size());

  // It still drives and pours under its job.
  Down(1000);
  e().Frame();
  EXPECT_FALSE(tiko->spawner.get()->stop());
  ExpectMotors(tiko, 1000);

  tiko->SetMissionAction(false);  // everything stops at once
  EXPECT_TRUE(tiko->spawner.get()->stop());
  ExpectMotors(tiko, 0);
  const std::size_t voices = VoiceTimes("Tiko").size();
  e().RunSeconds(5.0);
  EXPECT_EQ(VoiceTimes("Tiko").size(), voices);
  ExpectMotors(tiko, 0);
}

// --- Zeli -------------------------------------------------------------------------------------

using ZeliTest = VehiclesTest;

TEST_F(ZeliTest, APressOnZeliPoursOnlyDuringItsJob) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  const eng::Rect body = zeli->GetComponent<eng::PolygonCollider2D>()->bounds();
  const Vec2 on = ScreenOf(body.Center() + Vec2{0, body.h * 0.25f});
  Down(on.x, on.y);
  e().Frame();
  EXPECT_TRUE(zeli->spawner.get()->stop());
  zeli->spawner.get()->SetStop(false);  // whatever poured meanwhile, the end of the press stops it
  Up(on.x, on.y);
  e().Frame();
  EXPECT_TRUE(zeli->spawner.get()->stop());

  zeli->SetMissionAction(true);
  Down(on.x, on.y);
  e().Frame();
  EXPECT_FALSE(zeli->spawner.get()->stop());
  EXPECT_EQ(VoiceTimes("Zeli").size(), 1u);
  Move(10, 10);
  e().RunSeconds(4.5);
  EXPECT_GE(VoiceTimes("Zeli").size(), 2u);
  Up(10, 10);  // far from Zeli
  e().Frame();
  EXPECT_TRUE(zeli->spawner.get()->stop());
  const std::size_t voices = VoiceTimes("Zeli").size();
  e().RunSeconds(5.0);
  EXPECT_EQ(VoiceTimes("Zeli").size(), voices);
}

TEST_F(ZeliTest, SwitchingTheJobOnClearsAwayTheDirtPouredBefore) {
  auto* zeli = Make<kr::Vehicle_Zeli>(content::BuildZeli);
  zeli->spawner.get()->SetStop(false);
  e().RunSeconds(1.0);
  zeli->spawner.get()->SetStop(true);
  const int poured = zeli->spawner.get()->AliveCount();
  ASSERT_GT(poured, 10);
  zeli->SetMissionAction(true);
  EXPECT_TRUE(zeli->spawner.get()->stop());
  e().RunSeconds(0.45);
  EXPECT_EQ(zeli->spawner.get()->AliveCount(), poured);
  e().RunSeconds(2.6);
  EXPECT_EQ(zeli->spawner.get()->AliveCount(), 0);
}

// --- Rumo -------------------------------------------------------------------------------------

class RumoTest : public VehiclesTest, public testing::WithParamInterface<bool> {};

TEST_P(RumoTest, TheUnloadingCycleReportsAfterNineSeconds) {
  const bool switchedOffBetween = GetParam();
  auto* rumo = Make<kr::Vehicle_Rumo>(content::BuildRumo);
  auto* receiver = e().CreateObject("Objective")->AddComponent<Receiver>();
  rumo->missionObject = receiver;
  const double t0 = e().time();
  rumo->SetMissionAction(true);
  ASSERT_EQ(VoiceTimes("Rumo").size(), 1u);  // the first line at once
  if (switchedOffBetween) {
    e().RunSeconds(1.0);
    rumo->SetMissionAction(false);
  }
  e().RunUntil(t0 + 3.05);
  EXPECT_NEAR(rumo->tf_trunk.get()->transform().localPosition().x, -2.93f, 1e-3f);
  e().RunUntil(t0 + 8.95);
  EXPECT_TRUE(receiver->completes.empty());
  e().RunUntil(t0 + 9.1);
  ASSERT_EQ(receiver->completes.size(), 1u);
  EXPECT_NEAR(receiver->completes[0], t0 + 9.0, 2.0 / 60);
  EXPECT_NEAR(rumo->tf_trunk.get()->transform().localPosition().x, -0.668f, 1e-3f);

  // The talk ran through the cycle and ended with it.
  const std::vector<double> voices = VoiceTimes("Rumo");
  EXPECT_GE(voices.size(), 3u);
  for (std::size_t i = 1; i < voices.size(); ++i) EXPECT_GE(voices[i] - voices[i - 1], 2.0 - 1e-3);
  e().RunSeconds(5.0);
  EXPECT_EQ(VoiceTimes("Rumo").size(), voices.size());
  EXPECT_EQ(receiver->completes.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(SwitchedOffBetween, RumoTest, testing::Bool());

TEST_F(VehiclesTest, RumoWithoutAnObjectiveFinishesItsCycleQuietly) {
  auto* rumo = Make<kr::Vehicle_Rumo>(content::BuildRumo);
  rumo->SetMissionAction(true);
  e().RunSeconds(9.5);
  EXPECT_NEAR(rumo->tf_trunk.get()->transform().localPosition().x, -0.668f, 1e-3f);
}

TEST_F(VehiclesTest, RumosLoadKeepsPouringOnceTheMoveActionWasOn) {
  auto* rumo = Make<kr::Vehicle_Rumo>(content::BuildRumo);
  rumo->SetMoveAction(true);
  EXPECT_FALSE(rumo->spawner.get()->stop());
  rumo->SetMoveAction(false);
  EXPECT_FALSE(rumo->spawner.get()->stop());
  e().RunSeconds(2.0);
  EXPECT_GT(rumo->spawner.get()->AliveCount(), 5);
}

}  // namespace
