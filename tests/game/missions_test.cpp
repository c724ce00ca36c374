// The mission framework and its objectives: the stateless check, the hand-over
// timeline, the completion sound, each kind's start, contact rule and messages, the
// repositioning spot and the idle hint, on a small scene with the real vehicles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/templates/Vehicles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/camera/CameraFollow.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Language.h"
#include "engine/render/WorldRenderer.h"
#include "engine/terrain/Terrain2D.h"
#include "engine/ui/Ui.h"
#include "game/localization/LocalizationManager.h"
#include "game/missions/objectives/MKR_Kopu.h"
#include "game/missions/objectives/MKT_Kopu.h"
#include "game/missions/objectives/MKT_Tiko.h"
#include "game/missions/objectives/MRT_Rumo.h"
#include "game/missions/objectives/MRT_Tiko.h"
#include "game/missions/objectives/MissionObject_CarryDirt.h"
#include "game/missions/objectives/MissionObject_DigHole.h"
#include "game/missions/objectives/MissionObject_DropDirt.h"
#include "game/missions/objectives/MissionObject_FillHolePole.h"
#include "game/missions/MissionPosition.h"
#include "game/missions/Missions.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/DialogueBox.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"
#include "game/vehicles/Vehicle_Tiko.h"
#include "game/vehicles/Vehicle_Zeli.h"
#include "support/EngineFixture.h"

namespace {

using eng::Object;
using eng::Vec2;
using kr::DialogueBox;
using kr::MissionObject;
using kr::VehicleBase;
using Builder = Object* (*)(Object*, Vec2, bool);

// Height of the ground's upper face. SetUp centres a box 1 high half a unit below it, at y = -3,
// so the box spans -3.5 to -2.5.
constexpr float kGroundTop = -2.5f;
// One frame at 60 a second. The timeline tests use it as a margin, looking one frame before and
// one frame after the moment a change is due.
constexpr double kFrame = 1.0 / 60;

// The helpers and pointers are public because the case tables hold lambdas and static makers that
// reach them through a MissionTest reference, where protected access would not compile.
class MissionTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The language is pinned so that the spoken lines do not depend on the machine running the
    // test. The override is not part of the fixture object, so TearDown has to take it back.
    eng::SetDeviceLanguageOverride(eng::LanguageCode::English);
    kr::SettingInfo::Instance()->Load_AudioFXState();  // nothing stored: effects on
    e().CreateObject("Main Camera")->AddComponent<eng::Camera>()->orthographicSize = 5;
    e().Build("Ground", [](Object& g) {
      g.transform().setPosition({0, kGroundTop - 0.5f});
      g.AddComponent<eng::BoxCollider2D>()->setSize({400, 1});
    });
    // A clip of 100 samples at 1000 a second, 0.1 s long. Its name is what matters: Lines()
    // recognises an opened line by it.
    auto pop = std::make_shared<eng::AudioClipData>();
    pop->name = "pop";
    pop->sampleRate = 1000;
    pop->samples.assign(100, 0.1f);
    e().Build("DialogueBox", [&](Object& o) {
      o.AddComponent<eng::CanvasGroup>()->Hide();
      box = o.AddComponent<DialogueBox>();
      // Each character gets a sprite object of its own. ExpectLastLine compares the shared
      // pointers, so with one shared sprite it could not tell who is speaking.
      for (int i = 0; i < DialogueBox::End; ++i) box->sprites_dialogue.push_back(std::make_shared<eng::Sprite>());
      box->img_dialogue = e().CreateObject("Portrait", &o)->AddComponent<eng::Image>();
      box->txt_msg = e().CreateObject("Line", &o)->AddComponent<eng::Text>();
      box->ac_show = pop;
    });
    root = e().Build("Mission", [&](Object& o) {
      // One concrete mission class serves all the tests; its list starts without entries from a
      // layout and is filled by Objective().
      mission = o.AddComponent<kr::Mission_DropAndCarry>();
      follow = o.AddComponent<eng::CameraFollow>();
      mission->camFollow = follow;
    });
  }
  void TearDown() override {
    eng::SetDeviceLanguageOverride(std::nullopt);
    EngineTest::TearDown();
  }

 public:
  // Puts the vehicle under the mission's object and returns the wanted component. V and the
  // builder have to belong together, as Vehicle_Rumo and content::BuildRumo do.
  template <class V>
  V* Vehicle(Builder build, Vec2 pos) {
    return build(root, pos, false)->template GetComponent<V>();
  }

  // An objective on its own object under the mission (a 2x2 trigger zone), with one
  // hidden marker as its child object, listed last in the mission.
  template <class K>
  K* Objective(VehicleBase* v, Vec2 pos = {0, 0}) {
    // Filled in by the lambda, which Build has run by the time it returns; the lines after Build
    // rely on that.
    K* k = nullptr;
    e().Build(
        "Objective", [&](Object& o) {
          o.transform().setPosition(pos);
          auto* zone = o.AddComponent<eng::BoxCollider2D>();
          zone->setSize({2, 2});
          zone->setIsTrigger(true);
          k = o.AddComponent<K>();
          k->targetVehicle = v;
          // The marker hangs under the mission's root, not under the objective's own object, and
          // starts inactive, so Shown() turns true when the objective is started and not before.
          Object* marker = e().CreateObject("Marker", root);
          marker->SetActive(false);
          k->objs_child.emplace_back(marker);
        },
        root);
    // Order of calls is order of play: the mission takes up objectives in the order they were
    // added here.
    mission->missionObjs.emplace_back(k);
    return k;
  }

  // A stand-in dirt grain: a named object with a collider, and a particle component
  // unless told otherwise.
  eng::Collider2D* Grain(const std::string& name, bool particle = true) {
    // The grain sits at y = 40, well away from the zones, so that it is counted when a test passes
    // it to a handler and not through a chance overlap.
    Object* o = e().CreateObject(name);
    o->transform().setPosition({0, 40});
    if (particle) o->AddComponent<eng::MetaballParticle>()->SetLifetime(8);
    return o->AddComponent<eng::CircleCollider2D>();
  }
  static eng::MetaballParticle* ParticleOf(eng::Collider2D* c) { return c->GetComponent<eng::MetaballParticle>(); }
  // Calls the contact handler directly, without physics. The same collider may be passed again and
  // again, and each call stands for a new contact.
  static void Feed(MissionObject* m, eng::Collider2D* c, int times) {
    for (int i = 0; i < times; ++i) m->OnTriggerEnter2D(c);
  }

  // Each completion adds the engine time to completions, so its size tells how often the mission
  // finished and its entries tell when.
  void Start() {
    mission->StartMission([this] { completions.push_back(e().time()); });
  }

  // Lines opened in the dialogue box so far (each plays the pop once).
  int Lines() {
    int n = 0;
    for (const auto& ev : audio().Events())
      if (ev.kind == eng::AudioEvent::Play && ev.clip == "pop") ++n;
    return n;
  }
  // Checks the speaker by portrait and the words by looking the key up again. The test for empty
  // text matters: an empty lookup would otherwise match an empty box and prove nothing.
  void ExpectLastLine(DialogueBox::Character who, const std::string& key) {
    EXPECT_EQ(box->img_dialogue.get()->sprite, box->sprites_dialogue[who]) << key;
    const std::string text = kr::LocalizationManager::Instance()->Get(key);
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_EQ(box->txt_msg.get()->text, text);
  }
  // Returns the events themselves and not a count, because one test also reads their volume and
  // loop flag.
  std::vector<eng::AudioEvent> CompletionSounds() {
    std::vector<eng::AudioEvent> out;
    for (const auto& ev : audio().Events())
      if (ev.kind == eng::AudioEvent::Play && ev.clip == MissionObject::kCompleteClip) out.push_back(ev);
    return out;
  }
  // Looks at the marker's own active flag, so it needs an objective with at least one entry in
  // objs_child, as Objective() makes them.
  static bool Shown(MissionObject* m) { return m->objs_child[0].get()->activeSelf(); }

  DialogueBox* box = nullptr;
  Object* root = nullptr;
  kr::Mission* mission = nullptr;
  eng::CameraFollow* follow = nullptr;
  std::vector<double> completions;
};

// --- the mission's walk ----------------------------------------------------------------

TEST_F(MissionTest, AMissionWithNothingToDoCompletesInsideStartMission) {
  struct Case {
    const char* name;
    std::function<void(MissionTest&)> fill;
  };
  const std::vector<Case> cases{
      {"no objectives", [](MissionTest&) {}},
      {"all complete in the template",
       [](MissionTest& t) {
         t.Objective<kr::MRT_Rumo>(nullptr)->complete = true;
         t.Objective<kr::MRT_Rumo>(nullptr)->complete = true;
       }},
      {"empty and destroyed entries",
       [](MissionTest& t) {
         t.mission->missionObjs.emplace_back(nullptr);
         auto* gone = t.Objective<kr::MRT_Rumo>(nullptr);
         eng::Engine::Get().Destroy(gone->gameObject());
         // Runs a frame after Destroy so that the entry is already dead when the mission walks its
         // list.
         eng::Engine::Get().Frame();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission->missionObjs.clear();
    completions.clear();
    c.fill(*this);
    Start();
    // No frame has run since Start(), so the callback must have been called from within
    // StartMission and not from a later update.
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(Lines(), 0);
  }
  // No callback: nothing happens.
  mission->StartMission({});
}

// Follows the whole timeline: completing an objective starts the next one 4 s later and removes
// the finished one 3 s after that, while the last one leads to the mission's callback after the
// same 4 s.
TEST_F(MissionTest, ThreeObjectivesHandOverFourSecondsApartAndLeaveThreeSecondsLater) {
  std::vector<kr::Vehicle_Rumo*> trucks;
  std::vector<kr::MRT_Rumo*> objs;
  for (int i = 0; i < 3; ++i) {
    trucks.push_back(Vehicle<kr::Vehicle_Rumo>(content::BuildRumo, {-12.0f + 12.0f * i, -1.2f}));
    objs.push_back(Objective<kr::MRT_Rumo>(trucks.back()));
  }
  Start();
  e().Frame();
  EXPECT_TRUE(objs[0]->isplay);
  EXPECT_TRUE(Shown(objs[0]));
  EXPECT_FALSE(objs[1]->isplay);
  EXPECT_EQ(follow->target.get(), trucks[0]->gameObject());

  // Goal met at T: the truck cheers at once, the next objective starts at T + 4 s and
  // the finished one goes, with its truck, at T + 7 s.
  const eng::Ref<Object> first = objs[0]->gameObject(), firstTruck = trucks[0]->gameObject();
  const double t0 = e().time();
  objs[0]->MissionComplete();
  EXPECT_EQ(trucks[0]->animator()->currentStateName(), "positive");
  EXPECT_FALSE(trucks[0]->GetMissionAction());
  EXPECT_EQ(CompletionSounds().size(), 1u);
  // The pair of checks one frame either side of T + 4 s pins the hand-over down: too early fails
  // here, too late fails after the next RunUntil.
  e().RunUntil(t0 + 4 - kFrame);
  EXPECT_FALSE(objs[1]->isplay);
  EXPECT_TRUE(Shown(objs[0]));
  e().RunUntil(t0 + 4 + kFrame);
  EXPECT_TRUE(objs[1]->isplay);
  EXPECT_FALSE(Shown(objs[0]));
  EXPECT_EQ(follow->target.get(), trucks[1]->gameObject());
  e().RunUntil(t0 + 7 - kFrame);
  // Read through Ref, which turns null when its object is destroyed. The raw pointers objs[0] and
  // trucks[0] must not be used once T + 7 s has passed.
  EXPECT_NE(first.get(), nullptr);
  EXPECT_NE(firstTruck.get(), nullptr);
  e().RunUntil(t0 + 7 + kFrame);
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(firstTruck.get(), nullptr);

  objs[1]->MissionComplete();
  e().RunSeconds(4 + kFrame);
  ASSERT_TRUE(objs[2]->isplay);
  EXPECT_TRUE(completions.empty());
  // There is no fourth objective to start, so what falls due 4 s from here is the completion
  // callback.
  const double t3 = e().time();
  objs[2]->MissionComplete();
  e().RunUntil(t3 + 4 - kFrame);
  EXPECT_TRUE(completions.empty());
  e().RunUntil(t3 + 4 + kFrame);
  ASSERT_EQ(completions.size(), 1u);
  // The callback comes on a frame, not at the exact instant, hence a tolerance of two frames.
  EXPECT_NEAR(completions[0], t3 + 4, 2 * kFrame);
}

TEST_F(MissionTest, AnObjectiveThatKeepsItsThingsStaysAfterTheHandOver) {
  auto* truck = Vehicle<kr::Vehicle_Rumo>(content::BuildRumo, {0, -1.2f});
  auto* obj = Objective<kr::MRT_Rumo>(truck);
  // With this flag off, the objective, its vehicle and its marker outlive the hand-over that would
  // normally hide and destroy them.
  obj->completeDestroy = false;
  Start();
  obj->MissionComplete();
  // Ten seconds reach past both moments that matter, the hand-over at 4 s and the usual removal at
  // 7 s.
  e().RunSeconds(10);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(obj->alive());
  EXPECT_TRUE(truck->alive());
  EXPECT_TRUE(Shown(obj));
}

// MissionCheck keeps no memory of what it started before: called during play, it starts the
// unfinished objective again, which clears its progress and repeats its line.
TEST_F(MissionTest, ACheckWhileAnObjectiveRunsStartsItAfresh) {
  auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
  auto* dig = Objective<kr::MissionObject_DigHole>(kopu);
  Start();
  ASSERT_EQ(Lines(), 1);
  Feed(dig, Grain("Dirt_Kopu"), 40);
  // Hidden by hand so that finding it shown after MissionCheck proves the start ran again, and not
  // that the marker was left as it was.
  dig->objs_child[0].get()->SetActive(false);
  ASSERT_GT(dig->completeRatio, 0.3f);

  mission->MissionCheck();
  EXPECT_EQ(dig->completeRatio, 0.0f);
  EXPECT_TRUE(dig->isplay);
  EXPECT_TRUE(Shown(dig));
  EXPECT_EQ(Lines(), 2);
  ExpectLastLine(DialogueBox::Kopu, "Mission_1_1");
}

TEST_F(MissionTest, TheCompletionSoundFollowsTheEffectsSwitchAndTheHandOverHappensEither) {
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    // The switch decides the volume, not whether the clip is played: with effects off the event is
    // still logged, at volume 0, and the mission must complete all the same.
    kr::SettingInfo::Instance()->Save_AudioFXState(effects);
    audio().ClearEvents();
    completions.clear();
    mission->missionObjs.clear();
    auto* obj = Objective<kr::MRT_Rumo>(nullptr);
    Start();
    obj->MissionComplete();
    const auto sounds = CompletionSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].volume, effects ? 1.0f : 0.0f);
    EXPECT_FALSE(sounds[0].loop);
    e().RunSeconds(4 + kFrame);
    EXPECT_EQ(completions.size(), 1u);
  }
}

TEST_F(MissionTest, CompletionWithoutAStartSchedulesNoHandOver) {
  // Only a named message can finish an objective that never started; MKT_Kopu cheers
  // even then, the others stay silent.
  auto* carry = Objective<kr::MissionObject_CarryDirt>(nullptr);
  // Never started and without a vehicle, so the one completion sound expected below can come from
  // nothing but this objective.
  auto* forks = Objective<kr::MKT_Kopu>(nullptr);
  carry->MissionComplete();
  EXPECT_TRUE(carry->complete);
  EXPECT_TRUE(CompletionSounds().empty());
  // Three messages of 0.3 give 0.9, short of 1; the fourth passes it and completes the objective.
  for (int i = 0; i < 4; ++i) forks->AddComplete(0.3f);
  EXPECT_TRUE(forks->complete);
  EXPECT_EQ(CompletionSounds().size(), 1u);
  // Long enough for a hand-over at 4 s and a removal at 7 s to show, had either been scheduled.
  e().RunSeconds(8);
  EXPECT_TRUE(carry->alive());
  EXPECT_TRUE(forks->alive());
  EXPECT_TRUE(completions.empty());
}

TEST_F(MissionTest, WithoutADialogueBoxObjectivesStartSilently) {
  // The frame after Destroy makes sure the box is really gone before the objective starts and
  // looks for somewhere to speak.
  e().Destroy(box->gameObject());
  e().Frame();
  auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
  auto* dig = Objective<kr::MissionObject_DigHole>(kopu);
  Start();
  EXPECT_TRUE(dig->isplay);
  EXPECT_TRUE(kopu->GetMoveAction());
  EXPECT_EQ(Lines(), 0);
  e().RunSeconds(25);  // the idle hint has no box to speak through either
  EXPECT_EQ(Lines(), 0);
}

// Three terrains, one in order, one on an inactive object and one with its component disabled: the
// mission may build the first and must pass over the other two.
TEST_F(MissionTest, TheMissionBuildsItsActiveTerrainsOnItsFirstActivation) {
  std::vector<eng::Terrain2D*> t;
  for (int i = 0; i < 3; ++i) {
    t.push_back(e().CreateObject("Terrain", root)->AddComponent<eng::Terrain2D>());
    t.back()->shape = {{-8, -3}, {0, -3.5f}, {8, -3}};
  }
  t[1]->gameObject()->SetActive(false);
  t[2]->SetEnabled(false);
  Start();
  // Starting the mission does not build terrain by itself; that takes the first frame.
  EXPECT_FALSE(t[0]->built());
  e().Frame();
  EXPECT_TRUE(t[0]->built());
  EXPECT_FALSE(t[1]->built());
  EXPECT_FALSE(t[2]->built());
}

TEST_F(MissionTest, AnObjectiveSaysTheLineItsLayoutGivesInsteadOfItsKindsOwn) {
  auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
  auto* dig = Objective<kr::MissionObject_DigHole>(kopu);
  // This key is the one DropDirt uses for Tiko. The text changes with msgID, but the speaker still
  // comes from the objective's kind, so Kopu says it.
  dig->msgID = "Mission_4_1";
  Start();
  ExpectLastLine(DialogueBox::Kopu, "Mission_4_1");
}

// --- each kind's start ---------------------------------------------------------------------

struct StartCase {
  const char* name;
  Builder vehicle;
  // Builds the objective under test from the fixture, its vehicle and a second truck, which goes
  // to the kinds that have a place for one.
  std::function<MissionObject*(MissionTest&, VehicleBase*, kr::Vehicle_Rumo* parked)> make;
  // Expected state right after the start: whether the vehicle may drive, whether its mission
  // action is on, whether its body is released from the freeze, and whether the second truck is
  // moved to the objective.
  bool move, missionAction, freed, parks;
  DialogueBox::Character who;
  const char* key;
};

class StartTest : public MissionTest, public testing::WithParamInterface<StartCase> {
 public:
  template <class K>
  static MissionObject* Make(MissionTest& t, VehicleBase* v, kr::Vehicle_Rumo* parked) {
    K* k = t.Objective<K>(v, {6, 1});
    // Decided at compile time: a kind without a vehicle_Rumo member skips the assignment, so one
    // maker fits all kinds in the table.
    if constexpr (requires { k->vehicle_Rumo; }) k->vehicle_Rumo = parked;
    return k;
  }
};

TEST_P(StartTest, SetsTheVehicleUpAndHasItsCharacterSayTheLine) {
  const StartCase& c = GetParam();
  auto* v = c.vehicle(root, {-6, -1.2f}, false)->GetComponent<VehicleBase>();
  auto* parked = Vehicle<kr::Vehicle_Rumo>(content::BuildRumo, {14, -1.2f});
  // Gives both vehicles half a second of physics on the ground before their state is set up for
  // the comparison.
  e().RunSeconds(0.5);
  // Frozen beforehand so the result means something: a body with no constraints afterwards was
  // released by the start, and a frozen one was left alone.
  v->FixBody(true);
  // A rotation other than zero shows that parking takes over the objective's position and leaves
  // the truck's angle as it was.
  parked->transform().setRotation(4);
  MissionObject* obj = c.make(*this, v, parked);
  ASSERT_FALSE(Shown(obj));

  Start();
  EXPECT_TRUE(obj->isplay);
  EXPECT_EQ(obj->mission(), mission);
  EXPECT_TRUE(Shown(obj));
  EXPECT_EQ(follow->target.get(), v->gameObject());
  EXPECT_EQ(v->GetMoveAction(), c.move);
  EXPECT_EQ(v->GetMissionAction(), c.missionAction);
  EXPECT_EQ(v->rigidbody2D.get()->constraints(),
            c.freed ? eng::RigidbodyConstraints2D::None : eng::RigidbodyConstraints2D::FreezeAll);
  EXPECT_EQ(Lines(), 1);
  ExpectLastLine(c.who, c.key);
  EXPECT_EQ(obj->LineKey(), c.key);
  EXPECT_EQ(obj->LineCharacter(), c.who);
  if (c.parks) {
    EXPECT_EQ(parked->rigidbody2D.get()->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
    // Exact equality, because the truck is put on the objective's own position, (6, 1), and frozen
    // there, with no frame in between to move it.
    EXPECT_EQ(parked->transform().position(), obj->transform().position());
    EXPECT_FLOAT_EQ(parked->transform().rotation(), 4);
  } else {
    EXPECT_EQ(parked->rigidbody2D.get()->constraints(), eng::RigidbodyConstraints2D::None);
  }
}

// In this table driving and mission action exclude each other: a kind allows one or the other. The
// body is released for the Rumo and Zeli kinds, and the second truck is parked by MKR_Kopu and
// DropDirt.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StartTest,
    testing::Values(
        StartCase{"DigHole", content::BuildKopu, StartTest::Make<kr::MissionObject_DigHole>, true, false, false, false,
                  DialogueBox::Kopu, "Mission_1_1"},
        StartCase{"MKT_Kopu", content::BuildKopu, StartTest::Make<kr::MKT_Kopu>, true, false, false, false,
                  DialogueBox::Kopu, "Mission_2_1"},
        StartCase{"MKT_Tiko", content::BuildTiko, StartTest::Make<kr::MKT_Tiko>, false, true, false, false,
                  DialogueBox::Tiko, "Mission_2_2"},
        StartCase{"MKR_Kopu", content::BuildKopu, StartTest::Make<kr::MKR_Kopu>, false, true, false, true,
                  DialogueBox::Kopu, "Mission_3_1"},
        StartCase{"DropDirt", content::BuildTiko, StartTest::Make<kr::MissionObject_DropDirt>, false, true, false, true,
                  DialogueBox::Tiko, "Mission_4_1"},
        StartCase{"CarryDirt", content::BuildRumo, StartTest::Make<kr::MissionObject_CarryDirt>, true, false, true,
                  false, DialogueBox::Rumo, "Mission_4_2"},
        StartCase{"MRT_Rumo", content::BuildRumo, StartTest::Make<kr::MRT_Rumo>, true, false, true, false,
                  DialogueBox::Rumo, "Mission_5_1"},
        StartCase{"MRT_Tiko", content::BuildTiko, StartTest::Make<kr::MRT_Tiko>, false, true, false, false,
                  DialogueBox::Tiko, "Mission_5_2"},
        StartCase{"FillHolePole", content::BuildZeli, StartTest::Make<kr::MissionObject_FillHolePole>, true, false,
                  true, false, DialogueBox::Zeli, "Mission_6_1"}),
    [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// --- contacts ---------------------------------------------------------------------------------

struct CountCase {
  const char* name;
  std::function<MissionObject*(MissionTest&)> make;
  const char* grain;  // a grain name that counts
};

class CountTest : public MissionTest, public testing::WithParamInterface<CountCase> {
 public:
  template <class K>
  static MissionObject* Make(MissionTest& t) {
    return t.Objective<K>(nullptr);
  }
};

// A contact is worth 0.01, but 0.01 has no exact binary form and a hundred float additions of it
// end just below 1. The goal is therefore crossed by contact 101, and this test holds that count
// fixed.
TEST_P(CountTest, FinishesOnTheHundredAndFirstCountedContactNotTheHundredth) {
  const CountCase& c = GetParam();
  MissionObject* obj = c.make(*this);
  eng::Collider2D* grain = Grain(c.grain);
  // The grain is fed before Start() on purpose; its lifetime of 8 and scale of 1 must come through
  // unchanged, as well as the ratio.
  Feed(obj, grain, 5);  // before the start: nothing counts, the grain is untouched
  EXPECT_EQ(obj->completeRatio, 0.0f);
  EXPECT_EQ(ParticleOf(grain)->lifetime(), 8.0f);
  EXPECT_EQ(grain->transform().localScale(), (Vec2{1, 1}));

  Start();
  Feed(obj, grain, 100);
  EXPECT_LT(obj->completeRatio, 1.0f);
  EXPECT_TRUE(obj->isplay);
  EXPECT_FALSE(obj->complete);
  Feed(obj, grain, 1);
  EXPECT_TRUE(obj->complete);
  EXPECT_FALSE(obj->isplay);
  // Kept as a value and not compared with 1, since the final ratio may lie slightly above it for a
  // kind that does not cap it.
  const float final = obj->completeRatio;
  Feed(obj, grain, 3);  // after the goal: ignored
  EXPECT_EQ(obj->completeRatio, final);
  EXPECT_EQ(CompletionSounds().size(), 1u);
}

// Kinds that finish in other ways, such as MKT_Kopu by forkfuls and MRT_Tiko on one grain, have
// tests of their own. The DropDirt grain carries a "(Clone)" suffix to show that its name need not
// match in full.
INSTANTIATE_TEST_SUITE_P(
    HundredthOfOne, CountTest,
    testing::Values(CountCase{"DigHole", CountTest::Make<kr::MissionObject_DigHole>, "Dirt_Zeli"},
                    CountCase{"FillHolePole", CountTest::Make<kr::MissionObject_FillHolePole>, "Dirt_Zeli"},
                    CountCase{"MKT_Tiko", CountTest::Make<kr::MKT_Tiko>, "Dirt_Kopu"},
                    CountCase{"DropDirt", CountTest::Make<kr::MissionObject_DropDirt>, "Dirt_Tiko(Clone)"},
                    CountCase{"MKR_Kopu", CountTest::Make<kr::MKR_Kopu>, "Dirt_Kopu"}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

// Two things can change on a counted grain, its scale and its remaining life. A result of 1.5 or 8
// s in the table means the kind leaves that value alone.
TEST_F(MissionTest, EachKindChangesTheGrainItCounts) {
  struct Case {
    const char* name;
    std::function<MissionObject*()> make;
    const char* grain;
    Vec2 scale;      // of a grain that starts at (1.5, 1.5)
    float lifetime;  // of a grain that starts with 8 s
  };
  const std::vector<Case> cases{
      {"DigHole shrinks it and ends it in 3 s", [&] { return Objective<kr::MissionObject_DigHole>(nullptr); },
       "Dirt_Kopu", {1.2f, 1.2f}, 3},
      {"FillHolePole draws it small", [&] { return Objective<kr::MissionObject_FillHolePole>(nullptr); },
       "Dirt_Zeli", {0.6f, 0.6f}, 8},
      {"MKT_Tiko draws it small", [&] { return Objective<kr::MKT_Tiko>(nullptr); }, "Dirt_Tiko", {0.6f, 0.6f}, 8},
      {"DropDirt ends it in 1 s", [&] { return Objective<kr::MissionObject_DropDirt>(nullptr); }, "Dirt_Tiko",
       {1.5f, 1.5f}, 1},
      {"MKR_Kopu ends it in 1 s", [&] { return Objective<kr::MKR_Kopu>(nullptr); }, "Dirt_Kopu", {1.5f, 1.5f}, 1},
      {"MKT_Kopu ends it in 1 s", [&] { return Objective<kr::MKT_Kopu>(nullptr); }, "Dirt_Kopu", {1.5f, 1.5f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission->missionObjs.clear();
    MissionObject* obj = c.make();
    Start();
    eng::Collider2D* grain = Grain(c.grain);
    grain->transform().setLocalScale({1.5f, 1.5f});
    // Half a second on the clock makes the last check tell apart a restarted clock, which reads 0,
    // from a kept one, which reads above 0.4.
    e().RunSeconds(0.5);  // the grain's clock runs
    obj->OnTriggerEnter2D(grain);
    EXPECT_GT(obj->completeRatio, 0.0f);
    EXPECT_NEAR(grain->transform().localScale().x, c.scale.x, 1e-6f);
    EXPECT_NEAR(grain->transform().localScale().y, c.scale.y, 1e-6f);
    EXPECT_EQ(ParticleOf(grain)->lifetime(), c.lifetime);
    // A new lifetime counts from the contact; a kept one keeps its clock.
    if (c.lifetime == 8) EXPECT_GT(ParticleOf(grain)->lifeClock(), 0.4f);
    else EXPECT_EQ(ParticleOf(grain)->lifeClock(), 0.0f);
  }
}

TEST_F(MissionTest, WhichCollidersCount) {
  struct Case {
    const char* name;
    std::function<MissionObject*()> make;
    const char* grain;
    bool particle;
    bool counts;
  };
  // Two rules are at work. DigHole and MKT_Tiko ask for a particle component and ignore the name;
  // DropDirt and MKR_Kopu go by the name, letter case included, and DropDirt counts even a grain
  // without the component.
  const std::vector<Case> cases{
      {"any-particle kind, a grain of any spawner", [&] { return Objective<kr::MissionObject_DigHole>(nullptr); },
       "Dirt_Rumo", true, true},
      {"any-particle kind, no particle component", [&] { return Objective<kr::MissionObject_DigHole>(nullptr); },
       "Dirt_Kopu", false, false},
      {"any-particle kind, a vehicle's collider", [&] { return Objective<kr::MKT_Tiko>(nullptr); }, "Tiko", false,
       false},
      {"name kind, another spawner's grain", [&] { return Objective<kr::MissionObject_DropDirt>(nullptr); },
       "Dirt_Kopu", true, false},
      {"name kind, the name without a particle component",
       [&] { return Objective<kr::MissionObject_DropDirt>(nullptr); }, "Dirt_Tiko", false, true},
      {"name kind, case matters", [&] { return Objective<kr::MKR_Kopu>(nullptr); }, "dirt_kopu", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission->missionObjs.clear();
    MissionObject* obj = c.make();
    Start();
    obj->OnTriggerEnter2D(Grain(c.grain, c.particle));
    // A fresh objective starts at 0, so a ratio above 0 after a single contact means the collider
    // was counted.
    EXPECT_EQ(obj->completeRatio > 0, c.counts);
  }
}

TEST_F(MissionTest, MRT_TikoFinishesOnItsFirstTikoGrainOnly) {
  auto* obj = Objective<kr::MRT_Tiko>(nullptr);
  Start();
  // Grains from other spawners add nothing, however many come, so the single Tiko grain below is
  // what completes the objective.
  Feed(obj, Grain("Dirt_Kopu"), 3);
  Feed(obj, Grain("Dirt_Zeli"), 3);
  EXPECT_FALSE(obj->complete);
  eng::Collider2D* tiko = Grain("Dirt_Tiko");
  obj->OnTriggerEnter2D(tiko);
  EXPECT_TRUE(obj->complete);
  EXPECT_EQ(ParticleOf(tiko)->lifetime(), 1.0f);
}

TEST_F(MissionTest, MKT_KopuIsFinishedByForkfulsNotByGrains) {
  auto* forks = Objective<kr::MKT_Kopu>(nullptr);
  Start();
  // An hour of grains at 60 a second would still be short of the goal.
  Feed(forks, Grain("Dirt_Kopu"), 10000);
  EXPECT_FALSE(forks->complete);
  // Grains do add a trace of progress, but ten thousand of them stay under a fifth of the goal.
  EXPECT_LT(forks->completeRatio, 0.2f);

  // Cleared so the forkfuls are counted from nothing: three make 0.9 and must not finish, the
  // fourth makes 1.2 and must.
  forks->completeRatio = 0;
  // Sent by name, as the objective's callers may do it, so renaming AddComplete without its
  // message name would break this test.
  for (int i = 0; i < 3; ++i) forks->gameObject()->SendMessage("AddComplete", 0.3f);
  EXPECT_FALSE(forks->complete) << forks->completeRatio;
  forks->gameObject()->SendMessage("AddComplete", 0.3f);
  EXPECT_TRUE(forks->complete);
}

TEST_F(MissionTest, KoposDumpZoneFeedsMKT_Kopu) {
  auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
  // Placed far from the vehicle, so the objective's own trigger zone takes no part and progress
  // has to come from the dump zone.
  auto* forks = Objective<kr::MKT_Kopu>(kopu, {30, 10});
  Start();
  e().Frame();
  Object* zone = content::BuildDumpZone(nullptr, {30, 5}, {1, 1}, kopu, forks);
  kopu->PlayShovel(false);
  e().RunSeconds(0.3);
  // The zone is built out of reach and moved onto the shovel's tip after the shovel has been
  // moving for 0.3 s, so the contact falls in the frame that follows.
  zone->transform().setPosition(kopu->gameObject()->Find("Arm/Shovel/ShovelPicture/ShovelTip")->transform().position());
  e().Frame();
  // The bounds accept a part of a forkful up to a full one of 0.3; more would mean that a single
  // visit was counted twice.
  EXPECT_GE(forks->completeRatio, 0.1f);
  EXPECT_LE(forks->completeRatio, 0.3f);
}

TEST_F(MissionTest, MKT_TikosFillRisesWithEachCountedGrainToExactlyFull) {
  auto* fill = Objective<kr::MKT_Tiko>(nullptr);
  Object* hole = e().CreateObject("HoleFill", fill->gameObject());
  // An odd starting place, away from both ends of the fill, so an uncounted contact can be seen to
  // move nothing and a counted one to set x to 0.
  hole->transform().setLocalPosition({0.3f, -7});
  fill->tf_hole = hole;
  fill->holepos_start = -1.3f;
  fill->holepos_complete = 0.45f;
  eng::Collider2D* grain = Grain("Dirt_Tiko");
  Start();
  fill->OnTriggerEnter2D(Grain("NotDirt", false));  // not counted: the fill stays
  EXPECT_EQ(hole->transform().localPosition(), (Vec2{0.3f, -7}));

  fill->OnTriggerEnter2D(grain);
  EXPECT_EQ(hole->transform().localPosition().x, 0.0f);
  // The height runs from holepos_start to holepos_complete, a span of 0.45 - (-1.3) = 1.75. At a
  // ratio of 0.01 that is -1.3 + 0.0175 = -1.2825.
  EXPECT_NEAR(hole->transform().localPosition().y, -1.3f + 1.75f * 0.01f, 1e-5f);
  float last = hole->transform().localPosition().y;
  for (int i = 2; i <= 100; ++i) {
    fill->OnTriggerEnter2D(grain);
    EXPECT_GT(hole->transform().localPosition().y, last);
    last = hole->transform().localPosition().y;
  }
  // After a hundred grains the ratio is still a little under 1, so the fill must not have reached
  // the top yet.
  EXPECT_LT(last, 0.45f);
  fill->OnTriggerEnter2D(grain);
  EXPECT_TRUE(fill->complete);
  // Exactly 1, although the sum overshoots on the last grain: the ratio is capped, and that is
  // what lets the fill stop at precisely 0.45.
  EXPECT_EQ(fill->completeRatio, 1.0f);
  EXPECT_EQ(hole->transform().localPosition().y, 0.45f);
  Feed(fill, grain, 5);
  EXPECT_EQ(hole->transform().localPosition().y, 0.45f);
}

TEST_F(MissionTest, GrainsFallingIntoAZoneCountThroughThePhysics) {
  // Before the start a grain falls through the zone and counts nothing; after it, a
  // second one counts once and gets its 1 s.
  auto* drop = Objective<kr::MissionObject_DropDirt>(nullptr, {20, 0});
  // Unlike Grain(), this one has a rigid body and falls, so the contact is raised by the physics
  // step. It is dropped from y = 3, above the zone that spans -1 to 1.
  auto grain = [&](float y) {
    Object* o = e().CreateObject("Dirt_Tiko");
    o->transform().setPosition({20, y});
    o->AddComponent<eng::Rigidbody2D>();
    o->AddComponent<eng::CircleCollider2D>()->setRadius(0.1f);
    return o->AddComponent<eng::MetaballParticle>();
  };
  eng::MetaballParticle* early = grain(3);
  e().RunSeconds(1.5);
  EXPECT_EQ(drop->completeRatio, 0.0f);
  // No lifetime was ever set on this grain, and its negative value shows that the objective did
  // not give it one either.
  EXPECT_LT(early->lifetime(), 0.0f);
  Start();
  eng::MetaballParticle* late = grain(3);
  e().RunSeconds(1.0);
  // One grain gives exactly one step of 0.01; a contact repeated while it crosses the zone would
  // show as more.
  EXPECT_FLOAT_EQ(drop->completeRatio, 0.01f);
  EXPECT_EQ(late->lifetime(), 1.0f);
}

// --- the spot to reach ------------------------------------------------------------------------

class PositionTest : public MissionTest {
 protected:
  // Lays out the approach: the truck at x = -8, the spot at x = 6 and the objective at x = 40,
  // where its own zone cannot interfere.
  void SetUp() override {
    MissionTest::SetUp();
    rumo = Vehicle<kr::Vehicle_Rumo>(content::BuildRumo, {-8, -1.2f});
    carry = Objective<kr::MissionObject_CarryDirt>(rumo, {40, 10});
    // The truck needs this link back, because it is its unloading cycle that reports the objective
    // as done.
    rumo->missionObject = carry;
    e().Build("Spot", [&](Object& o) {
      o.transform().setPosition({6, -1.0f});
      o.transform().setRotation(5);
      // Inside this lambda the name hides the fixture's DialogueBox pointer; the lines below mean
      // the collider.
      auto* box = o.AddComponent<eng::BoxCollider2D>();
      box->setSize({1, 3});
      box->setIsTrigger(true);
      spot = o.AddComponent<kr::MissionPosition>();
      spot->mission = carry;
    });
    e().RunSeconds(0.5);
  }
  kr::Vehicle_Rumo* rumo = nullptr;
  kr::MissionObject_CarryDirt* carry = nullptr;
  kr::MissionPosition* spot = nullptr;
};

TEST_F(PositionTest, TheTruckArrivingIsSnappedFrozenAndItsCycleFinishesTheObjective) {
  Start();
  ASSERT_TRUE(rumo->GetMoveAction());
  // Drive it there: the wheels reach the spot before the body and do not count.
  double arrived = -1;
  // The press is held and not released, so the truck keeps driving until the spot takes over.
  e().input().PushPointerDown({1200, 50});
  // Gives up after 8 s, 480 frames; arrived then keeps its -1 and the ASSERT below reports it. The
  // spot turning inactive is the sign of arrival.
  for (int i = 0; i < 60 * 8 && arrived < 0; ++i) {
    e().Frame();
    if (!spot->active) arrived = e().time();
  }
  ASSERT_GE(arrived, 0) << "the truck never reached the spot";
  EXPECT_TRUE(rumo->GetMissionAction());
  EXPECT_FALSE(rumo->GetMoveAction());
  EXPECT_EQ(rumo->rigidbody2D.get()->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
  const Vec2 p = rumo->transform().position();
  // The truck ends on the spot's own position and its 5 degree tilt, not wherever it happened to
  // touch the collider.
  EXPECT_NEAR(p.x, 6, 1e-4f);
  EXPECT_NEAR(p.y, -1.0f, 1e-4f);
  EXPECT_NEAR(rumo->transform().rotation(), 5, 1e-3f);

  // The unloading cycle takes 9 s and reports; the mission completes 4 s later.
  e().RunUntil(arrived + 9 - 0.1);
  EXPECT_FALSE(carry->complete);
  e().RunUntil(arrived + 9.1);
  EXPECT_TRUE(carry->complete);
  e().RunSeconds(4);
  EXPECT_EQ(completions.size(), 1u);
}

// The spot answers to one collider, that of the body of its objective's vehicle, and does so once.
// A wheel of the same truck or the body of another vehicle leaves it active.
TEST_F(PositionTest, OnlyTheFirstArrivalOfItsOwnVehiclesBodyCounts) {
  auto* tiko = Vehicle<kr::Vehicle_Tiko>(content::BuildTiko, {20, -1.2f});
  e().Frame();
  // The wheel is a child object with a collider of its own, so it could set off the spot ahead of
  // the body if the two were not told apart.
  auto* wheel = rumo->gameObject()->Find("Wheel_0")->GetComponent<eng::Collider2D>();
  auto* body = rumo->GetComponent<eng::Collider2D>();
  ASSERT_NE(wheel, nullptr);
  spot->OnTriggerEnter2D(wheel);
  spot->OnTriggerEnter2D(tiko->GetComponent<eng::Collider2D>());
  EXPECT_TRUE(spot->active);
  EXPECT_FALSE(rumo->GetMissionAction());
  EXPECT_FALSE(tiko->GetMissionAction());

  spot->OnTriggerEnter2D(body);
  EXPECT_FALSE(spot->active);
  EXPECT_TRUE(rumo->GetMissionAction());

  // Driven off and back again: the spot stays inert.
  rumo->FixBody(false);
  rumo->SetMoveAction(true);
  rumo->transform().setPosition({-8, -1.2f});
  // The second contact is made with the truck at x = -8: if the spot still worked, it would pull
  // the truck to x = 6 and stop it again.
  spot->OnTriggerEnter2D(body);
  EXPECT_TRUE(rumo->GetMoveAction());
  EXPECT_NEAR(rumo->transform().position().x, -8, 1e-4f);
}

// --- the idle hint ---------------------------------------------------------------------------

TEST_F(MissionTest, AnIdleObjectiveRepeatsItsLineEveryTwentySeconds) {
  struct Case {
    const char* name;
    std::function<void(MissionTest&, MissionObject*)> at15;  // what happens 15 s in
    // Seconds from the start to the first repeated line. Activity at 15 s restarts the 20 s wait,
    // which gives 15 + 20 = 35; with no activity it stays at 20.
    double firstHint;
  };
  const std::vector<Case> cases{
      {"nothing happens", [](MissionTest&, MissionObject*) {}, 20},
      {"a press and release", [](MissionTest& t, MissionObject*) {
         // The press lasts one frame before the release is queued, so the engine sees both as
         // separate events.
         eng::Engine::Get().input().PushPointerDown({100, 100});
         eng::Engine::Get().Frame();
         eng::Engine::Get().input().PushPointerUp({100, 100});
       }, 35},
      {"a grain counted", [](MissionTest& t, MissionObject* m) { m->OnTriggerEnter2D(t.Grain("Dirt_Kopu")); }, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission->missionObjs.clear();
    audio().ClearEvents();
    auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
    auto* dig = Objective<kr::MissionObject_DigHole>(kopu);
    Start();
    const double t0 = e().time();
    ASSERT_EQ(Lines(), 1);
    e().RunUntil(t0 + 15);
    c.at15(*this, dig);
    e().RunUntil(t0 + c.firstHint - 0.1);
    EXPECT_EQ(Lines(), 1);
    e().RunUntil(t0 + c.firstHint + 0.1);
    EXPECT_EQ(Lines(), 2);
    ExpectLastLine(DialogueBox::Kopu, "Mission_1_1");
    // The wait also starts over with the hint itself: 19.8 s after it there is no new line, 20.1 s
    // after it there is.
    e().RunUntil(t0 + c.firstHint + 19.8);
    EXPECT_EQ(Lines(), 2) << "never more often than every 20 s";
    e().RunUntil(t0 + c.firstHint + 20.1);
    EXPECT_EQ(Lines(), 3);
    // The objective goes before the next case begins, or it would go on repeating its line and
    // spoil that case's count.
    e().Destroy(dig->gameObject());
    e().Destroy(kopu->gameObject());
    e().Frame();
  }
}

TEST_F(MissionTest, AHeldPressOrAFinishedObjectiveKeepsTheHintQuiet) {
  auto* kopu = Vehicle<kr::Vehicle_Kopu>(content::BuildKopu, {0, -1.2f});
  auto* dig = Objective<kr::MissionObject_DigHole>(kopu);
  Start();
  e().input().PushPointerDown({100, 100});
  // Ten seconds past the usual wait: a finger kept down counts as activity for as long as it stays
  // there.
  e().RunSeconds(30);
  EXPECT_EQ(Lines(), 1);
  e().input().PushPointerUp({100, 100});
  // Filling the ratio by hand saves feeding a hundred grains; the next counted one then completes
  // the objective.
  dig->completeRatio = 1;
  dig->OnTriggerEnter2D(Grain("Dirt_Kopu"));
  ASSERT_TRUE(dig->complete);
  mission->missionObjs.clear();  // nothing to hand over to
  e().RunSeconds(30);
  EXPECT_EQ(Lines(), 1);
}

}  // namespace
