// The vehicles as scene-object trees. Picture points come from the art's rig file
// (pixels, y down from each picture's top-left corner, 100 pixels to a world unit);
// everything else a designer would tune lives here as named numbers.
#include "content/templates/Vehicles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/particles/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/AnimationStateMachine.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/missions/Mission.h"
#include "game/vehicles/Kopu_ArmRig.h"
#include "game/vehicles/Kopu_Dest.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/Kopu_ShovelCatch.h"
#include "game/vehicles/Rumo_TrunkTip.h"
#include "game/vehicles/SpineAnimation.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"
#include "game/vehicles/Vehicle_Tiko.h"
#include "game/vehicles/Vehicle_Zeli.h"

namespace content {

namespace {

using eng::Object;
using eng::Vec2;
using nlohmann::json;

constexpr float kPixelsPerUnit = 100;

// Drawing order inside one vehicle: dirt behind everything, the body skeleton, then
// wheels and tools in front of it.
constexpr int kDirtOrder = 5;
constexpr int kBodyOrder = 10;
constexpr int kWheelOrder = 11;
constexpr int kToolOrder = 12;

// --- the rig file --------------------------------------------------------------------

// Reads points out of the rig; a missing file or point gives the fallback (the values
// the art was drawn with), so a vehicle is always complete.
class Rig {
 public:
  explicit Rig(const char* vehicle) {
    if (auto text = eng::Resources::LoadText("vehicles/rig")) {
      json all = json::parse(*text, nullptr, false);
      if (all.is_object() && all.contains(vehicle) && all[vehicle].is_object()) j_ = all[vehicle];
    }
  }
  // An [x, y] pair, or the first two numbers of a longer list.
  Vec2 Point(const char* part, const char* key, Vec2 fallback) const {
    const json* v = Find(part, key);
    if (!v || !v->is_array() || v->size() < 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
  }
  float Number(const char* part, const char* key, std::size_t index, float fallback) const {
    const json* v = Find(part, key);
    if (v && v->is_number() && index == 0) return v->get<float>();
    if (!v || !v->is_array() || v->size() <= index || !(*v)[index].is_number()) return fallback;
    return (*v)[index].get<float>();
  }
  std::vector<Vec2> Points(const char* part, const char* key, std::vector<Vec2> fallback) const {
    const json* v = Find(part, key);
    if (!v || !v->is_array() || v->empty()) return fallback;
    std::vector<Vec2> out;
    for (const json& p : *v) {
      if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return fallback;
      out.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return out;
  }

 private:
  const json* Find(const char* part, const char* key) const {
    if (!j_.is_object() || !j_.contains(part) || !j_[part].is_object() || !j_[part].contains(key)) return nullptr;
    return &j_[part][key];
  }
  json j_;
};

// A picture point as an offset from a reference point of the same picture, y up.
Vec2 FromPx(Vec2 px, Vec2 refPx) { return {(px.x - refPx.x) / kPixelsPerUnit, (refPx.y - px.y) / kPixelsPerUnit}; }
// A point of a picture as a sprite pivot (0..1 from the lower-left).
Vec2 PivotOf(Vec2 px, Vec2 size) { return {px.x / size.x, 1.0f - px.y / size.y}; }

eng::SpritePtr Sprite(const std::string& name, Vec2 pivot = {0.5f, 0.5f}) {
  return eng::Resources::LoadSprite("vehicles/" + name, pivot, kPixelsPerUnit);
}

eng::SpriteRenderer* AddPicture(Object& o, const std::string& name, Vec2 pivot, int order) {
  auto* sr = o.AddComponent<eng::SpriteRenderer>();
  sr->sprite = Sprite(name, pivot);
  sr->sortingOrder = order;
  return sr;
}

Object* Child(Object& parent, const char* name, Vec2 localPos, float localRot = 0) {
  Object* o = eng::Engine::Get().CreateObject(name, &parent);
  o->transform().setLocalPosition(localPos);
  o->transform().setLocalRotation(localRot);
  return o;
}

// --- the body skeleton -----------------------------------------------------------------

// The skeleton of one vehicle's body: the body picture, the happy eyes laid over the
// window (hidden until "positive"), and for Tiko the mixer drum. "idle" breathes (and
// spins the drum), "positive" bounces once with the happy eyes.
std::shared_ptr<eng::SkeletonData> BodySkeleton(const char* vehicle, const Rig& rig, Vec2 bodySize, bool drum) {
  auto d = std::make_shared<eng::SkeletonData>();
  d->name = vehicle;
  const Vec2 centre = bodySize * 0.5f;
  const int root = d->AddBone({"root", -1, {0, 0}, 0, {1, 1}});
  const int body = d->AddBone({"body", root, {0, 0}, 0, {1, 1}});

  eng::PartData bodyPart;
  bodyPart.name = "body";
  bodyPart.bone = body;
  bodyPart.sprite = Sprite(std::string(vehicle) + "_body");
  bodyPart.drawOrder = 0;
  d->AddPart(bodyPart);

  int drumBone = -1;
  if (drum) {
    const Vec2 axle = rig.Point("body", "drum_axle", {140, 88});
    drumBone = d->AddBone({"drum", body, FromPx(axle, centre), 0, {1, 1}});
    eng::PartData drumPart;
    drumPart.name = "drum";
    drumPart.bone = drumBone;
    drumPart.sprite = Sprite(std::string(vehicle) + "_drum");
    drumPart.drawOrder = 1;
    d->AddPart(drumPart);
  }

  const float ex = rig.Number("body", "eyes_happy", 0, 0), ey = rig.Number("body", "eyes_happy", 1, 0);
  const float ew = rig.Number("body", "eyes_happy", 2, 0), eh = rig.Number("body", "eyes_happy", 3, 0);
  eng::PartData eyes;
  eyes.name = "eyes_happy";
  eyes.bone = body;
  eyes.sprite = Sprite(std::string(vehicle) + "_eyes_happy");
  eyes.offset = FromPx({ex + ew * 0.5f, ey + eh * 0.5f}, centre);
  eyes.drawOrder = 2;
  eyes.visible = false;
  const int eyesPart = d->AddPart(eyes);

  eng::AnimationData& idle = d->AddAnimation("idle");
  idle.Translate(body, 0, {0, 0}).Translate(body, 0.6f, {0, 0.03f}).Translate(body, 1.2f, {0, 0});
  if (drumBone >= 0) idle.Rotate(drumBone, 0, 0).Rotate(drumBone, 0.6f, -180).Rotate(drumBone, 1.2f, -360);

  eng::AnimationData& positive = d->AddAnimation("positive");
  positive.Show(eyesPart, 0, true)
      .Translate(body, 0, {0, 0}).Translate(body, 0.15f, {0, 0.18f}).Translate(body, 0.35f, {0, 0})
      .Translate(body, 0.5f, {0, 0.1f}).Translate(body, 0.7f, {0, 0}).Translate(body, 1.2f, {0, 0})
      .Scale(body, 0, {1, 1}).Scale(body, 0.35f, {1.05f, 0.95f}).Scale(body, 0.5f, {1, 1});
  return d;
}

// --- the chassis, shared by all four -----------------------------------------------------

struct Chassis {
  const char* vehicle;
  float mass;                 // kilograms, the body alone
  std::vector<Vec2> hullPx;   // the body's outline in picture pixels, kept above the wheels' bottoms
  Vec2 bodySize;              // fallback for the rig
  std::vector<Vec2> wheelsPx;  // fallback for the rig
  float groundY;              // fallback for the rig: where the wheels touch the ground
  bool drum = false;
};

constexpr float kWheelMass = 1.5f;
constexpr float kWheelFriction = 1.0f;  // grip: the motors are strong, traction decides
// The spring's stiffness follows the joined masses (mostly the wheel's), so a soft
// frequency lets a body whose weight sits over one axle lean visibly: keep it firm.
constexpr float kSuspensionHz = 8.0f;
constexpr float kSuspensionDamping = 0.8f;

template <class V>
V* BuildChassis(Object& root, const Chassis& c, Vec2 pos, bool mirrored) {
  const Rig rig(c.vehicle);
  const Vec2 size = rig.Point("body", "size", c.bodySize);
  const Vec2 centre = size * 0.5f;
  root.transform().setPosition(pos);
  if (mirrored) root.transform().setLocalScale({-1, 1});

  auto* rb = root.AddComponent<eng::Rigidbody2D>();
  rb->setMass(c.mass);
  auto* hull = root.AddComponent<eng::PolygonCollider2D>();
  std::vector<Vec2> pts;
  for (Vec2 p : c.hullPx) pts.push_back(FromPx(p, centre));
  hull->setPoints(std::move(pts));

  auto* sa = root.AddComponent<eng::SkeletonAnimation>();
  sa->skeletonData = BodySkeleton(c.vehicle, rig, size, c.drum);
  sa->sortingOrder = kBodyOrder;

  auto* sm = root.AddComponent<eng::AnimationStateMachine>();
  sm->AddState("idle", "idle", true).AddBehaviour<kr::SpineAnimation>("idle");
  auto& positive = sm->AddState("positive", "positive", false);
  positive.AddBehaviour<kr::SpineAnimation>("positive");
  positive.exitTo = "idle";
  sm->defaultState = "idle";

  V* v = root.AddComponent<V>();
  v->rigidbody2D = rb;

  // The wheel colliders reach down to the picture's ground line, so the body stands
  // on the ground where it is drawn (Kopu's rollers sit inside a taller track).
  const float groundY = rig.Number("body", "ground_y", 0, c.groundY);
  const std::vector<Vec2> wheels = rig.Points("body", "wheels", c.wheelsPx);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const std::string name = "Wheel_" + std::to_string(i);
    Object* w = Child(root, name.c_str(), FromPx(wheels[i], centre));
    auto* wrb = w->AddComponent<eng::Rigidbody2D>();
    wrb->setMass(kWheelMass);
    auto* circle = w->AddComponent<eng::CircleCollider2D>();
    circle->setRadius(std::max(0.05f, (groundY - wheels[i].y) / kPixelsPerUnit));
    circle->setFriction(kWheelFriction);
    AddPicture(*w, std::string(c.vehicle) + "_wheel", {0.5f, 0.5f}, kWheelOrder);

    auto* joint = root.AddComponent<eng::WheelJoint2D>();
    joint->setConnectedBody(wrb);
    joint->setAnchor(FromPx(wheels[i], centre));
    joint->setSuspension({kSuspensionDamping, kSuspensionHz, 90.0f});
    // Parked vehicles hold still until somebody drives them.
    joint->setMotor({0, kr::VehicleBase::kMotorTorque});
  }
  return v;
}

eng::MetaballSpawner* AddSpawner(Object& o, const char* particleName, int pool, float interval, float lifetime,
                                 Vec2 launch) {
  auto* s = o.AddComponent<eng::MetaballSpawner>();
  s->particleTemplate = DirtParticleTemplate(particleName);
  s->poolSize = pool;
  s->emissionInterval = interval;
  s->particleLifetime = lifetime;
  s->launchVelocity = launch;
  s->sortingOrder = kDirtOrder;
  return s;
}

// --- Kopu -----------------------------------------------------------------------------------

// The shovel picture is drawn mirrored and turned, so that the shovel's open angle
// (-25) holds it teeth down, ready to dig, with the mouth facing back toward the cab
// (a backhoe), and its closed angle (-120) curls it up with the mouth on top.
constexpr float kShovelPictureTurn = 108.0f;
constexpr float kArmArtScale = 1.15f;  // the arm is drawn a little longer, to reach its whole box
constexpr Vec2 kArmStart{4.2f, 1.3f};  // the tip starts clear of piles placed in front

void BuildKopuTree(Object& root, Vec2 pos, bool mirrored) {
  const Chassis c{"Kopu",
                  10.0f,
                  {{10, 92}, {70, 92}, {80, 24}, {216, 24}, {226, 100}, {262, 104}, {290, 112}, {320, 150},
                   {344, 196}, {330, 222}, {30, 222}, {16, 196}, {8, 160}},
                  {360, 256},
                  {{62, 213}, {142, 213}, {218, 213}, {298, 213}},
                  251};
  auto* kopu = BuildChassis<kr::Vehicle_Kopu>(root, c, pos, mirrored);
  const Rig rig("Kopu");
  const Vec2 centre = rig.Point("body", "size", c.bodySize) * 0.5f;

  // The arm: boom and stick are posed from the arm end by the rig component.
  const Vec2 boomSize = rig.Point("boom", "size", {350, 112});
  const Vec2 boomPivot = rig.Point("boom", "pivot", {34, 84});
  const Vec2 stickSize = rig.Point("stick", "size", {290, 64});
  const Vec2 stickPivot = rig.Point("stick", "pivot", {28, 32});
  Object* boom = Child(root, "Boom", FromPx(rig.Point("body", "boom_root", {270, 122}), centre));
  AddPicture(*boom, "Kopu_arm_boom", PivotOf(boomPivot, boomSize), kToolOrder);
  Object* stick = Child(root, "Stick", {0, 0});
  AddPicture(*stick, "Kopu_arm_stick", PivotOf(stickPivot, stickSize), kToolOrder + 1);
  Object* arm = Child(root, "Arm", kArmStart);

  auto* armRig = root.AddComponent<kr::Kopu_ArmRig>();
  armRig->boom = boom;
  armRig->stick = stick;
  armRig->armEnd = arm;
  armRig->boomLength = (rig.Point("boom", "stick_root", {314, 84}).x - boomPivot.x) / kPixelsPerUnit;
  armRig->stickLength = (rig.Point("stick", "shovel_pivot", {258, 32}).x - stickPivot.x) / kPixelsPerUnit;
  armRig->artScale = kArmArtScale;

  // The shovel turns on the arm end; its picture, collider, dirt and tip hang inside.
  Object* shovel = Child(*arm, "Shovel", {0, 0}, kr::Vehicle_Kopu::kOpenAngle);
  Object* picture = Child(*shovel, "ShovelPicture", {0, 0}, kShovelPictureTurn);
  picture->transform().setLocalScale({-1, 1});
  const Vec2 shovelSize = rig.Point("shovel", "size", {136, 120});
  const Vec2 shovelPivot = rig.Point("shovel", "pivot", {24, 22});
  AddPicture(*picture, "Kopu_shovel", PivotOf(shovelPivot, shovelSize), kToolOrder + 3);
  auto* bucket = picture->AddComponent<eng::PolygonCollider2D>();
  {
    std::vector<Vec2> outline;
    for (Vec2 p : std::vector<Vec2>{{12, 16}, {6, 50}, {18, 85}, {40, 104}, {64, 108}, {104, 104}, {118, 90}, {124, 50}})
      outline.push_back(FromPx(p, shovelPivot));
    bucket->setPoints(std::move(outline));
  }
  bucket->setIsTrigger(true);  // the shovel starts open
  bucket->setDensity(0);       // tools add no weight: the chassis keeps its balance
  auto* catcher = picture->AddComponent<kr::Kopu_ShovelCatch>();
  catcher->vehicle = kopu;

  const Vec2 dirtSize = rig.Point("shovel_dirt", "size", {100, 48});
  const Vec2 dirtPivot = rig.Point("shovel_dirt", "pivot", {50, 44});
  Object* dirt = Child(*picture, "ShovelDirt", FromPx(rig.Point("shovel", "dirt", {68, 36}), shovelPivot),
                       -rig.Number("shovel", "dirt", 2, 17));
  dirt->transform().setLocalScale({1, 0});  // an open shovel is empty
  AddPicture(*dirt, "Kopu_shovel_dirt", PivotOf(dirtPivot, dirtSize), kToolOrder + 2);

  Object* tip = Child(*picture, VehicleNames::kShovelTip, FromPx(rig.Point("shovel", "tip", {128, 30}), shovelPivot));
  auto* tipCircle = tip->AddComponent<eng::CircleCollider2D>();
  tipCircle->setRadius(0.2f);
  tipCircle->setIsTrigger(true);
  tipCircle->setDensity(0);
  auto* fork = tip->AddComponent<kr::Kopu_Fork>();
  fork->vehicle = kopu;

  // The pour leaves through the shovel's mouth: the spawner's launch (down its -y)
  // points along the mouth, whatever the mirrored picture does to the art's angle.
  const eng::Affine toShovel = eng::Affine::TRS({0, 0}, kShovelPictureTurn, {-1, 1});
  const float mouthArt = rig.Number("shovel", "mouth_deg", 0, 73) * eng::kDeg2Rad;
  const Vec2 mouthDir = toShovel.ApplyVector({std::cos(mouthArt), std::sin(mouthArt)});
  const Vec2 mouthPoint = toShovel.Apply(FromPx({72, 40}, shovelPivot));
  Object* spawnerObj =
      Child(*shovel, VehicleNames::kSpawner, mouthPoint, std::atan2(mouthDir.y, mouthDir.x) * eng::kRad2Deg + 90.0f);
  auto* spawner = AddSpawner(*spawnerObj, "Dirt_Kopu", 30, 0.03f, 8.0f, {0, -1.5f});

  kopu->tf_arm = arm;
  kopu->tf_shovel = shovel;
  kopu->tf_dirtimg = dirt;
  kopu->collider_shovel = bucket;
  kopu->spawner = spawner;
  kopu->shovellimit_y_min = -0.4f;
  kopu->shovellimit_y_max = 2.0f;
}

// --- the pouring trucks ------------------------------------------------------------------

// A chute hung at its root point on the body, with the spawner at its spout.
eng::MetaballSpawner* BuildChute(Object& root, const Rig& rig, Vec2 centre, const char* vehicle, Vec2 rootFallback,
                                 Vec2 sizeFallback, Vec2 pivotFallback, Vec2 spoutFallback, const char* particle,
                                 int pool, float interval) {
  const Vec2 size = rig.Point("chute", "size", sizeFallback);
  const Vec2 pivot = rig.Point("chute", "pivot", pivotFallback);
  Object* chute = Child(root, "Chute", FromPx(rig.Point("body", "chute_root", rootFallback), centre));
  AddPicture(*chute, std::string(vehicle) + "_chute", PivotOf(pivot, size), kToolOrder);
  Object* spout = Child(*chute, VehicleNames::kSpawner, FromPx(rig.Point("chute", "spout", spoutFallback), pivot));
  return AddSpawner(*spout, particle, pool, interval, -1.0f, {0, -2.0f});
}

void BuildTikoTree(Object& root, Vec2 pos, bool mirrored) {
  const Chassis c{"Tiko",
                  8.0f,
                  {{8, 156}, {64, 156}, {64, 60}, {140, 6}, {216, 60}, {244, 40}, {252, 26}, {380, 26}, {388, 168},
                   {396, 170}, {396, 190}, {8, 182}},
                  {400, 242},
                  {{96, 200}, {320, 200}},
                  240,
                  true};
  auto* tiko = BuildChassis<kr::Vehicle_Tiko>(root, c, pos, mirrored);
  const Rig rig("Tiko");
  const Vec2 centre = rig.Point("body", "size", c.bodySize) * 0.5f;
  tiko->spawner = BuildChute(root, rig, centre, "Tiko", {52, 122}, {110, 86}, {96, 14}, {18, 70}, "Dirt_Tiko", 150, 0.05f);
}

void BuildZeliTree(Object& root, Vec2 pos, bool mirrored) {
  const Chassis c{"Zeli",
                  8.0f,
                  {{8, 156}, {50, 134}, {6, 40}, {240, 40}, {244, 30}, {380, 26}, {388, 168}, {396, 170}, {396, 190},
                   {8, 182}},
                  {400, 242},
                  {{96, 200}, {320, 200}},
                  240};
  auto* zeli = BuildChassis<kr::Vehicle_Zeli>(root, c, pos, mirrored);
  const Rig rig("Zeli");
  const Vec2 centre = rig.Point("body", "size", c.bodySize) * 0.5f;
  zeli->spawner = BuildChute(root, rig, centre, "Zeli", {46, 140}, {100, 80}, {86, 14}, {18, 62}, "Dirt_Zeli", 150, 0.04f);
}

// --- Rumo -------------------------------------------------------------------------------------

void BuildRumoTree(Object& root, Vec2 pos, bool mirrored) {
  const Chassis c{"Rumo",
                  8.0f,
                  {{6, 132}, {30, 132}, {30, 146}, {226, 146}, {232, 16}, {362, 16}, {368, 158}, {376, 160}, {376, 182},
                   {8, 172}},
                  {380, 232},
                  {{96, 190}, {300, 190}},
                  230};
  auto* rumo = BuildChassis<kr::Vehicle_Rumo>(root, c, pos, mirrored);
  const Rig rig("Rumo");
  const Vec2 centre = rig.Point("body", "size", c.bodySize) * 0.5f;

  // The trunk slides by the unloading cycle's numbers; the bed inside shows it as a tip.
  const Vec2 hinge = FromPx(rig.Point("body", "trunk_hinge", {16, 146}), centre);
  Object* trunk = Child(root, "Trunk", {kr::Vehicle_Rumo::kTrunkHomeX, hinge.y});
  const Vec2 bedHome{hinge.x - kr::Vehicle_Rumo::kTrunkHomeX, 0};
  Object* bed = Child(*trunk, "Bed", bedHome);
  const Vec2 size = rig.Point("trunk", "size", {220, 120});
  const Vec2 pivot = rig.Point("trunk", "pivot", {14, 112});
  AddPicture(*bed, "Rumo_trunk", PivotOf(pivot, size), kToolOrder);

  // The floor sits high in the bed, so the load heaps up visibly above the rim; the
  // walls reach above the rim to hold the heap.
  auto wall = [&](const char* name, Vec2 loPx, Vec2 hiPx) {
    Object* o = Child(*bed, name, FromPx((loPx + hiPx) * 0.5f, pivot));
    auto* box = o->AddComponent<eng::BoxCollider2D>();
    box->setSize({(hiPx.x - loPx.x) / kPixelsPerUnit, (hiPx.y - loPx.y) / kPixelsPerUnit});
    box->setDensity(0);  // a tipping bed must not shift the chassis' balance
    return box;
  };
  wall("Floor", {12, 50}, {206, 64});
  wall("FrontWall", {196, -20}, {210, 64});
  auto* tailgate = wall("Tailgate", {4, -20}, {24, 64});

  auto* tip = bed->AddComponent<kr::Rumo_TrunkTip>();
  tip->trunk = trunk;
  tip->tailgate = tailgate;
  tip->homeX = kr::Vehicle_Rumo::kTrunkHomeX;
  tip->outX = kr::Vehicle_Rumo::kTrunkOutX;
  tip->bedHome = bedHome;

  // The load falls into the bed from above, on the chassis (the bed moves away under it).
  const Vec2 load = FromPx(rig.Point("trunk", "load", {110, 22}), pivot);
  Object* spawnerObj = Child(root, VehicleNames::kSpawner, hinge + load + Vec2{0, 0.6f});
  rumo->spawner = AddSpawner(*spawnerObj, "Dirt_Rumo", 40, 0.2f, 7.0f, {0, -1.0f});
  rumo->tf_trunk = trunk;
}

Object* BuildVehicle(const char* name, void (*tree)(Object&, Vec2, bool), Object* parent, Vec2 pos, bool mirrored) {
  return eng::Engine::Get().Build(name, [&](Object& root) { tree(root, pos, mirrored); }, parent);
}

}  // namespace

eng::Template DirtParticleTemplate(std::string name) {
  // The spawner gives each particle its body, circle and life; the name is what counts.
  return {std::move(name), [](Object&) {}};
}

Object* BuildKopu(Object* parent, Vec2 pos, bool mirrored) { return BuildVehicle("Kopu", BuildKopuTree, parent, pos, mirrored); }
Object* BuildTiko(Object* parent, Vec2 pos, bool mirrored) { return BuildVehicle("Tiko", BuildTikoTree, parent, pos, mirrored); }
Object* BuildZeli(Object* parent, Vec2 pos, bool mirrored) { return BuildVehicle("Zeli", BuildZeliTree, parent, pos, mirrored); }
Object* BuildRumo(Object* parent, Vec2 pos, bool mirrored) { return BuildVehicle("Rumo", BuildRumoTree, parent, pos, mirrored); }

Object* BuildDumpZone(Object* parent, Vec2 pos, Vec2 size, kr::Vehicle_Kopu* kopu, kr::MissionObject* missionObj) {
  return eng::Engine::Get().Build(
      "DumpZone",
      [&](Object& root) {
        root.transform().setPosition(pos);
        auto* box = root.AddComponent<eng::BoxCollider2D>();
        box->setSize(size);
        box->setIsTrigger(true);
        auto* sr = root.AddComponent<eng::SpriteRenderer>();
        sr->sprite = eng::Resources::LoadSprite("world/dump_zone", {0.5f, 0.5f}, kPixelsPerUnit);
        sr->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
        sr->size = size;
        sr->sortingOrder = 1;
        auto* dest = root.AddComponent<kr::Kopu_Dest>();
        dest->vehicle = kopu;
        dest->missionObj = missionObj;
        if (kopu)
          if (auto* fork = kopu->gameObject()->GetComponentInChildren<kr::Kopu_Fork>(true)) dest->obj_fork = fork->gameObject();
      },
      parent);
}

}  // namespace content
