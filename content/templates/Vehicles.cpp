// The vehicles as scene-object trees. Picture points and outlines come from the art's
// rig file alone (pixels, y down from each picture's top-left corner, 100 pixels to a
// world unit); everything else a designer would tune lives here as named numbers.
#include "content/templates/Vehicles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/AnimationStateMachine.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/missions/dirt/DirtFallOut.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/missions/dirt/MPC_DirtHeal.h"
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
#include "game/vehicles/VehicleGreeting.h"
#include "game/vehicles/VehicleRescue.h"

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

// --- physics layers ---------------------------------------------------------------------

// Kopu's shovel pushes nothing. Open, it is a trigger that meets dirt grains alone (the
// loose ones it catches); closed, it meets nothing at all: its load is the dirt picture.
// The arm moves its shapes with the excavator's body, so a shovel that met the ground,
// a pile, another vehicle or grains heaped on the ground would lever the excavator off
// its tracks or shove it along as the child scribbles with the arm.
constexpr int kDirtLayer = 8;
constexpr int kShovelOpenLayer = 9;
constexpr int kShovelClosedLayer = 10;
// The wheels roll through dirt grains without meeting them. A grain is lower than the
// gap under every body, which still meets them, so grains lie where the wheels pass
// and drawn behind the wheels; a wheel that climbed a grain at speed threw a truck up
// by about 20 degrees.
constexpr int kWheelLayer = 11;

void UseWheelLayer() {
  eng::PhysicsLayers::SetName(kWheelLayer, "Wheel");
  eng::PhysicsLayers::IgnoreLayerCollision(kWheelLayer, kDirtLayer, true);
}

void UseShovelLayers() {
  eng::PhysicsLayers::SetName(kDirtLayer, "Dirt");
  eng::PhysicsLayers::SetName(kShovelOpenLayer, "ShovelOpen");
  eng::PhysicsLayers::SetName(kShovelClosedLayer, "ShovelClosed");
  for (int l = 0; l < eng::PhysicsLayers::kCount; ++l) {
    eng::PhysicsLayers::IgnoreLayerCollision(kShovelOpenLayer, l, l != kDirtLayer);
    eng::PhysicsLayers::IgnoreLayerCollision(kShovelClosedLayer, l, true);
  }
}

// --- the rig file --------------------------------------------------------------------

// Reads one vehicle's points out of the rig. The rig is the only source: a missing
// or malformed entry logs one error naming it (vehicle.part.key) and reads as zero,
// so an art edit that renames a key shows at once instead of keeping old geometry.
class Rig {
 public:
  static constexpr const char* kPath = "vehicles/rig";

  explicit Rig(const char* vehicle) : vehicle_(vehicle) {
    std::optional<std::string> text = eng::Resources::LoadText(kPath);
    json all = text ? json::parse(*text, nullptr, false) : json();
    if (!all.is_object()) {
      eng::Log::Error(std::string(kPath) + ".json: missing or not a JSON object; " + vehicle_ + " is built without it");
      return;
    }
    if (!all.contains(vehicle) || !all[vehicle].is_object()) {
      eng::Log::Error(std::string(kPath) + ".json: no entry for " + vehicle_);
      return;
    }
    j_ = all[vehicle];
  }
  // An [x, y] pair, or the first two numbers of a longer list.
  Vec2 Point(const char* part, const char* key) const {
    const json* v = Find(part, key);
    if (!v || !IsPoint(*v)) return Missing(part, key, "an [x, y] point"), Vec2{};
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
  }
  // A number, or the index-th number of a list.
  float Number(const char* part, const char* key, std::size_t index = 0) const {
    const json* v = Find(part, key);
    if (v && v->is_number() && index == 0) return v->get<float>();
    if (!v || !v->is_array() || v->size() <= index || !(*v)[index].is_number())
      return Missing(part, key, "a number"), 0.0f;
    return (*v)[index].get<float>();
  }
  // A list of [x, y] points.
  std::vector<Vec2> Points(const char* part, const char* key) const {
    const json* v = Find(part, key);
    if (!v || !v->is_array() || v->empty()) return Missing(part, key, "a list of [x, y] points"), std::vector<Vec2>{};
    std::vector<Vec2> out;
    for (const json& p : *v) {
      if (!IsPoint(p)) return Missing(part, key, "a list of [x, y] points"), std::vector<Vec2>{};
      out.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return out;
  }

 private:
  static bool IsPoint(const json& v) {
    return v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number();
  }
  const json* Find(const char* part, const char* key) const {
    if (!j_.is_object() || !j_.contains(part) || !j_[part].is_object() || !j_[part].contains(key)) return nullptr;
    return &j_[part][key];
  }
  void Missing(const char* part, const char* key, const char* what) const {
    if (!j_.is_object()) return;  // the whole file or vehicle is gone: said once already
    eng::Log::Error(std::string(kPath) + ".json: " + vehicle_ + "." + part + "." + key + " is missing or not " + what);
  }
  std::string vehicle_;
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
    const Vec2 axle = rig.Point("body", "drum_axle");
    drumBone = d->AddBone({"drum", body, FromPx(axle, centre), 0, {1, 1}});
    eng::PartData drumPart;
    drumPart.name = "drum";
    drumPart.bone = drumBone;
    drumPart.sprite = Sprite(std::string(vehicle) + "_drum");
    drumPart.drawOrder = 1;
    d->AddPart(drumPart);
  }

  const float ex = rig.Number("body", "eyes_happy", 0), ey = rig.Number("body", "eyes_happy", 1);
  const float ew = rig.Number("body", "eyes_happy", 2), eh = rig.Number("body", "eyes_happy", 3);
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

constexpr float kWheelMass = 1.5f;
constexpr float kTruckWheelMass = 0.6f;  // Rumo's: a tall cab and a loaded bed over a short wheelbase
constexpr float kSkidRadius = 0.12f;
constexpr float kSkidClearance = 0.25f;  // above the ground Rumo stands on

struct Chassis {
  const char* vehicle;
  float mass;  // kilograms, the body alone
  bool drum = false;
  // The body's mass sits between its wheels at their axles rather than in the middle of
  // its outline: a tall cab over a short wheelbase then no longer rears up on starting
  // or braking hard, and a load in the bed stays there.
  bool massAtAxles = false;
  // Each wheel's. Light wheels give the body a smaller kick when the drive turns them
  // from one way to the other at once.
  float wheelMass = kWheelMass;
};

constexpr float kWheelFriction = 1.0f;  // grip: the motors are strong, traction decides
// The spring's stiffness follows the joined masses (mostly the wheel's), so a soft
// frequency lets a body whose weight sits over one axle lean visibly: keep it firm.
constexpr float kSuspensionHz = 8.0f;
constexpr float kSuspensionDamping = 0.8f;

// The body's hull (rig "hull": its outline in picture pixels, kept above the wheels'
// bottoms), its skeleton and the wheels at the rig's points.
template <class V>
V* BuildChassis(Object& root, const Chassis& c, const Rig& rig, Vec2 pos, bool mirrored) {
  const Vec2 size = rig.Point("body", "size");
  const Vec2 centre = size * 0.5f;
  root.transform().setPosition(pos);
  if (mirrored) root.transform().setLocalScale({-1, 1});

  auto* rb = root.AddComponent<eng::Rigidbody2D>();
  rb->setMass(c.mass);
  auto* hull = root.AddComponent<eng::PolygonCollider2D>();
  std::vector<Vec2> pts;
  for (Vec2 p : rig.Points("body", "hull")) pts.push_back(FromPx(p, centre));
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
  root.AddComponent<kr::VehicleRescue>();  // never stuck tipped over or fallen out
  root.AddComponent<kr::VehicleGreeting>()->voiceFolder = c.vehicle;  // answers a press while idle

  // The wheel colliders reach down to the picture's ground line, so the body stands
  // on the ground where it is drawn (Kopu's rollers sit inside a taller track).
  const float groundY = rig.Number("body", "ground_y");
  const std::vector<Vec2> wheels = rig.Points("body", "wheels");
  if (c.massAtAxles && !wheels.empty()) {
    Vec2 sum;
    for (Vec2 w : wheels) sum = sum + w;
    rb->setCenterOfMass(FromPx(sum * (1.0f / float(wheels.size())), centre));
  }
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const std::string name = "Wheel_" + std::to_string(i);
    Object* w = Child(root, name.c_str(), FromPx(wheels[i], centre));
    UseWheelLayer();
    eng::PhysicsLayers::SetLayer(w, kWheelLayer);
    auto* wrb = w->AddComponent<eng::Rigidbody2D>();
    wrb->setMass(c.wheelMass);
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
// Leaning back further, the boom's curve (with its outline) would cross the cab's front.
constexpr float kMaxBoomAngle = 68.0f;

void BuildKopuTree(Object& root, Vec2 pos, bool mirrored) {
  const Rig rig("Kopu");
  auto* kopu = BuildChassis<kr::Vehicle_Kopu>(root, Chassis{"Kopu", 10.0f}, rig, pos, mirrored);
  const Vec2 centre = rig.Point("body", "size") * 0.5f;

  // The arm: boom and stick are posed from the arm end by the rig component.
  const Vec2 boomSize = rig.Point("boom", "size");
  const Vec2 boomPivot = rig.Point("boom", "pivot");
  const Vec2 stickSize = rig.Point("stick", "size");
  const Vec2 stickPivot = rig.Point("stick", "pivot");
  Object* boom = Child(root, "Boom", FromPx(rig.Point("body", "boom_root"), centre));
  AddPicture(*boom, "Kopu_arm_boom", PivotOf(boomPivot, boomSize), kToolOrder);
  Object* stick = Child(root, "Stick", {0, 0});
  AddPicture(*stick, "Kopu_arm_stick", PivotOf(stickPivot, stickSize), kToolOrder + 1);
  Object* arm = Child(root, "Arm", kArmStart);

  auto* armRig = root.AddComponent<kr::Kopu_ArmRig>();
  armRig->boom = boom;
  armRig->stick = stick;
  armRig->armEnd = arm;
  armRig->boomLength = (rig.Point("boom", "stick_root").x - boomPivot.x) / kPixelsPerUnit;
  armRig->stickLength = (rig.Point("stick", "shovel_pivot").x - stickPivot.x) / kPixelsPerUnit;
  armRig->artScale = kArmArtScale;
  armRig->maxBoomAngle = kMaxBoomAngle;
  kopu->armRig = armRig;

  // The shovel turns on the arm end; its picture, collider, dirt and tip hang inside.
  Object* shovel = Child(*arm, "Shovel", {0, 0}, kr::Vehicle_Kopu::kOpenAngle);
  Object* picture = Child(*shovel, "ShovelPicture", {0, 0}, kShovelPictureTurn);
  picture->transform().setLocalScale({-1, 1});
  const Vec2 shovelSize = rig.Point("shovel", "size");
  const Vec2 shovelPivot = rig.Point("shovel", "pivot");
  AddPicture(*picture, "Kopu_shovel", PivotOf(shovelPivot, shovelSize), kToolOrder + 3);
  auto* bucket = picture->AddComponent<eng::PolygonCollider2D>();
  {
    std::vector<Vec2> outline;
    for (Vec2 p : rig.Points("shovel", "outline")) outline.push_back(FromPx(p, shovelPivot));
    bucket->setPoints(std::move(outline));
  }
  bucket->setIsTrigger(true);  // the shovel starts open
  bucket->setDensity(0);       // tools add no weight: the chassis keeps its balance
  auto* catcher = picture->AddComponent<kr::Kopu_ShovelCatch>();
  catcher->vehicle = kopu;
  UseShovelLayers();
  eng::PhysicsLayers::SetLayer(picture, kShovelOpenLayer);

  const Vec2 dirtSize = rig.Point("shovel_dirt", "size");
  const Vec2 dirtPivot = rig.Point("shovel_dirt", "pivot");
  Object* dirt = Child(*picture, "ShovelDirt", FromPx(rig.Point("shovel", "dirt"), shovelPivot),
                       -rig.Number("shovel", "dirt", 2));
  dirt->transform().setLocalScale({1, 0});  // an open shovel is empty
  AddPicture(*dirt, "Kopu_shovel_dirt", PivotOf(dirtPivot, dirtSize), kToolOrder + 2);

  Object* tip = Child(*picture, VehicleNames::kShovelTip, FromPx(rig.Point("shovel", "tip"), shovelPivot));
  auto* tipCircle = tip->AddComponent<eng::CircleCollider2D>();
  tipCircle->setRadius(0.2f);
  tipCircle->setIsTrigger(true);
  tipCircle->setDensity(0);
  auto* fork = tip->AddComponent<kr::Kopu_Fork>();
  fork->vehicle = kopu;

  // The pour leaves through the shovel's mouth: the spawner's launch (down its -y)
  // points along the mouth, whatever the mirrored picture does to the art's angle.
  const eng::Affine toShovel = eng::Affine::TRS({0, 0}, kShovelPictureTurn, {-1, 1});
  const float mouthArt = rig.Number("shovel", "mouth_deg") * eng::kDeg2Rad;
  const Vec2 mouthDir = toShovel.ApplyVector({std::cos(mouthArt), std::sin(mouthArt)});
  const Vec2 mouthPoint = toShovel.Apply(FromPx(rig.Point("shovel", "mouth"), shovelPivot));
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
  kopu->shovelLayerOpen = kShovelOpenLayer;
  kopu->shovelLayerClosed = kShovelClosedLayer;
}

// --- the pouring trucks ------------------------------------------------------------------

// A chute hung at its root point on the body, with the spawner at its spout. Its pour
// scatters a little, so dirt poured from a standing truck heaps up in a mound.
constexpr float kChuteSpread = 0.9f;
eng::MetaballSpawner* BuildChute(Object& root, const Rig& rig, Vec2 centre, const char* vehicle, const char* particle,
                                 int pool, float interval) {
  const Vec2 size = rig.Point("chute", "size");
  const Vec2 pivot = rig.Point("chute", "pivot");
  Object* chute = Child(root, "Chute", FromPx(rig.Point("body", "chute_root"), centre));
  AddPicture(*chute, std::string(vehicle) + "_chute", PivotOf(pivot, size), kToolOrder);
  Object* spout = Child(*chute, VehicleNames::kSpawner, FromPx(rig.Point("chute", "spout"), pivot));
  auto* s = AddSpawner(*spout, particle, pool, interval, -1.0f, {0, -2.0f});
  s->launchSpread = kChuteSpread;
  return s;
}

void BuildTikoTree(Object& root, Vec2 pos, bool mirrored) {
  const Rig rig("Tiko");
  auto* tiko = BuildChassis<kr::Vehicle_Tiko>(root, Chassis{"Tiko", 8.0f, true}, rig, pos, mirrored);
  const Vec2 centre = rig.Point("body", "size") * 0.5f;
  tiko->spawner = BuildChute(root, rig, centre, "Tiko", "Dirt_Tiko", 150, 0.05f);
}

void BuildZeliTree(Object& root, Vec2 pos, bool mirrored) {
  const Rig rig("Zeli");
  auto* zeli = BuildChassis<kr::Vehicle_Zeli>(root, Chassis{"Zeli", 8.0f}, rig, pos, mirrored);
  const Vec2 centre = rig.Point("body", "size") * 0.5f;
  zeli->spawner = BuildChute(root, rig, centre, "Zeli", "Dirt_Zeli", 150, 0.04f);
}

// --- Rumo -------------------------------------------------------------------------------------

void BuildRumoTree(Object& root, Vec2 pos, bool mirrored) {
  const Rig rig("Rumo");
  auto* rumo = BuildChassis<kr::Vehicle_Rumo>(root, Chassis{"Rumo", 8.0f, false, true, kTruckWheelMass}, rig, pos, mirrored);
  const Vec2 centre = rig.Point("body", "size") * 0.5f;
  {
    // Skids under both ends, a little above the ground: the truck rocks, but rears up
    // (or dips its nose) no further than they let it.
    const float ground = (centre.y - rig.Number("body", "ground_y")) / kPixelsPerUnit;
    const std::vector<Vec2> hull = rig.Points("body", "hull");
    float back = 1e9f, front = -1e9f;
    for (Vec2 p : hull) back = std::min(back, FromPx(p, centre).x), front = std::max(front, FromPx(p, centre).x);
    for (float x : {back + kSkidRadius, front - kSkidRadius}) {
      auto* skid = Child(root, x < 0 ? "SkidBack" : "SkidFront", {x, ground + kSkidClearance + kSkidRadius})
                       ->AddComponent<eng::CircleCollider2D>();
      skid->setRadius(kSkidRadius);
      skid->setFriction(0);
      skid->setDensity(0);
    }
  }

  // The trunk slides by the unloading cycle's numbers; the bed inside shows it as a tip.
  const Vec2 hinge = FromPx(rig.Point("body", "trunk_hinge"), centre);
  Object* trunk = Child(root, "Trunk", {kr::Vehicle_Rumo::kTrunkHomeX, hinge.y});
  const Vec2 bedHome{hinge.x - kr::Vehicle_Rumo::kTrunkHomeX, 0};
  Object* bed = Child(*trunk, "Bed", bedHome);
  const Vec2 size = rig.Point("trunk", "size");
  const Vec2 pivot = rig.Point("trunk", "pivot");
  AddPicture(*bed, "Rumo_trunk", PivotOf(pivot, size), kToolOrder);

  // The floor sits high in the bed, so the load heaps up visibly above the rim; the
  // walls reach above the rim to hold the heap. Each is a box [left, top, right,
  // bottom] in the trunk picture's pixels.
  auto wall = [&](const char* name, const char* key) {
    const Vec2 loPx{rig.Number("trunk", key, 0), rig.Number("trunk", key, 1)};
    const Vec2 hiPx{rig.Number("trunk", key, 2), rig.Number("trunk", key, 3)};
    Object* o = Child(*bed, name, FromPx((loPx + hiPx) * 0.5f, pivot));
    auto* box = o->AddComponent<eng::BoxCollider2D>();
    box->setSize({(hiPx.x - loPx.x) / kPixelsPerUnit, (hiPx.y - loPx.y) / kPixelsPerUnit});
    box->setDensity(0);  // a tipping bed must not shift the chassis' balance
    return box;
  };
  wall("Floor", "floor");
  wall("FrontWall", "front_wall");
  auto* tailgate = wall("Tailgate", "tailgate");

  auto* tip = bed->AddComponent<kr::Rumo_TrunkTip>();
  tip->trunk = trunk;
  tip->tailgate = tailgate;
  tip->homeX = kr::Vehicle_Rumo::kTrunkHomeX;
  tip->outX = kr::Vehicle_Rumo::kTrunkOutX;
  tip->bedHome = bedHome;

  // The load falls into the bed from above, on the chassis (the bed moves away under it).
  const Vec2 load = FromPx(rig.Point("trunk", "load"), pivot);
  Object* spawnerObj = Child(root, VehicleNames::kSpawner, hinge + load + Vec2{0, 0.6f});
  rumo->spawner = AddSpawner(*spawnerObj, "Dirt_Rumo", 40, 0.2f, 7.0f, {0, -1.0f});
  rumo->tf_trunk = trunk;
}

Object* BuildVehicle(const char* name, void (*tree)(Object&, Vec2, bool), Object* parent, Vec2 pos, bool mirrored) {
  return eng::Engine::Get().Build(name, [&](Object& root) { tree(root, pos, mirrored); }, parent);
}

}  // namespace

// Each grain that expires heals the ground under it with a soft round stamp a little
// wider than the grain, so grains heaped in a hole fill it without gaps.
constexpr Vec2 kHealStampSize{0.5f, 0.5f};

eng::Template DirtParticleTemplate(std::string name) {
  // The spawner gives each particle its body, circle and life.
  return {std::move(name), [](Object& o) {
            eng::PhysicsLayers::SetLayer(&o, kDirtLayer);
            auto* heal = o.AddComponent<kr::MPC_DirtHeal>();
            heal->Size = kHealStampSize;
            heal->Shape = eng::Resources::LoadTexture("world/dirt_particle");
            o.AddComponent<kr::DirtFallOut>();
          }};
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

kr::DirtSprites* BuildDirtPiles(Object* parent, const std::vector<Vec2>& bottoms) {
  eng::Engine& e = eng::Engine::Get();
  Object* set = e.CreateObject("DirtPiles", parent);
  auto* piles = set->AddComponent<kr::DirtSprites>();
  for (std::size_t i = 0; i < bottoms.size(); ++i) {
    Object* p = e.CreateObject("DirtPile_" + std::to_string(i), set);
    p->transform().setPosition(bottoms[i]);
    auto* sr = p->AddComponent<eng::SpriteRenderer>();
    sr->sprite = eng::Resources::LoadSprite("world/dirt_pile", {0.5f, 0.0f}, kPixelsPerUnit);
    sr->sortingOrder = -1;
    auto* box = p->AddComponent<eng::BoxCollider2D>();
    box->setSize({1.6f, 0.9f});
    box->setOffset({0, 0.45f});
    box->setIsTrigger(true);
    piles->dirts.push_back(p->AddComponent<kr::DirtSprite>());
  }
  return piles;
}

}  // namespace content
