// The six mission templates, indexed by mission number. Each is built from its layout
// file (assets/Datas/Mission_N.json) by one builder: the ground, the sky, the piles,
// the vehicles, the camera follower and the objectives with their zones and spots.
#include "content/templates/MissionTemplates.h"

#include <algorithm>
#include <array>
#include <map>

#include "content/missions/MissionLayout.h"
#include "content/templates/Vehicles.h"
#include "engine/camera/CameraFollow.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/terrain/Terrain2D.h"
#include "game/missions/DirtSprite.h"
#include "game/missions/DirtSprites.h"
#include "game/missions/LevelBounds.h"
#include "game/missions/MKR_Kopu.h"
#include "game/missions/MKT_Kopu.h"
#include "game/missions/MKT_Tiko.h"
#include "game/missions/MRT_Rumo.h"
#include "game/missions/MRT_Tiko.h"
#include "game/missions/MissionObject_CarryDirt.h"
#include "game/missions/MissionObject_DigHole.h"
#include "game/missions/MissionObject_DropDirt.h"
#include "game/missions/MissionObject_FillHolePole.h"
#include "game/missions/MissionPosition.h"
#include "game/missions/Missions.h"
#include "game/missions/SpotMarker.h"
#include "game/missions/ZoneMarker.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"

namespace content {

namespace {
using eng::Object;
using eng::Vec2;

// The position in this table is the mission number: LoadLayout makes the file name from it and
// rejects a file whose class differs from the entry. Reordering the names therefore means
// renumbering the layout files too.
constexpr std::array<const char*, 6> kMissionNames{"Mission_DigAndFill",   "Mission_Kopu_Tiko", "Mission_Kopu_Rumo",
                                                   "Mission_DropAndCarry", "Mission_Rumo_Tiko", "Mission_Zeli"};
constexpr Vec2 kSpotSize{0.6f, 3.0f};  // a repositioning trigger: a slim post the chassis runs into

// Takes a world position, unlike the helper of the same name in Vehicles.cpp, which takes a local
// one.
Object* Child(Object& parent, const std::string& name, Vec2 worldPos) {
  Object* o = eng::Engine::Get().CreateObject(name, &parent);
  o->transform().setPosition(worldPos);
  return o;
}

eng::SpriteRenderer* Picture(Object& o, const char* sprite, Vec2 pivot, int order, float ppu = 100) {
  auto* sr = o.AddComponent<eng::SpriteRenderer>();
  sr->sprite = eng::Resources::LoadSprite(sprite, pivot, ppu);
  sr->sortingOrder = order;
  return sr;
}

// A name that matches none of the tests becomes Mission_Zeli, so a new class needs its own line
// here as well as an entry in kMissionNames.
kr::Mission* AddMission(Object& root, const std::string& cls) {
  if (cls == "Mission_DigAndFill") return root.AddComponent<kr::Mission_DigAndFill>();
  if (cls == "Mission_Kopu_Tiko") return root.AddComponent<kr::Mission_Kopu_Tiko>();
  if (cls == "Mission_Kopu_Rumo") return root.AddComponent<kr::Mission_Kopu_Rumo>();
  if (cls == "Mission_DropAndCarry") return root.AddComponent<kr::Mission_DropAndCarry>();
  if (cls == "Mission_Rumo_Tiko") return root.AddComponent<kr::Mission_Rumo_Tiko>();
  return root.AddComponent<kr::Mission_Zeli>();
}

// An unmatched kind silently becomes MRT_Tiko, so a new kind must be added here before a layout
// uses it.
kr::MissionObject* AddObjective(Object& o, const std::string& kind) {
  if (kind == "MissionObject_DigHole") return o.AddComponent<kr::MissionObject_DigHole>();
  if (kind == "MissionObject_FillHolePole") return o.AddComponent<kr::MissionObject_FillHolePole>();
  if (kind == "MissionObject_DropDirt") return o.AddComponent<kr::MissionObject_DropDirt>();
  if (kind == "MissionObject_CarryDirt") return o.AddComponent<kr::MissionObject_CarryDirt>();
  if (kind == "MKT_Kopu") return o.AddComponent<kr::MKT_Kopu>();
  if (kind == "MKT_Tiko") return o.AddComponent<kr::MKT_Tiko>();
  if (kind == "MKR_Kopu") return o.AddComponent<kr::MKR_Kopu>();
  if (kind == "MRT_Rumo") return o.AddComponent<kr::MRT_Rumo>();
  return o.AddComponent<kr::MRT_Tiko>();
}

Object* BuildVehicle(Object& root, const LayoutVehicle& v) {
  Object* o = nullptr;
  if (v.kind == "Kopu") o = BuildKopu(&root, v.at, v.mirrored);
  else if (v.kind == "Tiko") o = BuildTiko(&root, v.at, v.mirrored);
  else if (v.kind == "Zeli") o = BuildZeli(&root, v.at, v.mirrored);
  else o = BuildRumo(&root, v.at, v.mirrored);
  return o;
}

// The surface height under x (the layout's shape, straight between its points).
float GroundY(const MissionLayout& L, float x) {
  const auto& t = L.terrain;
  // The surface runs on flat beyond both end points. The shape must hold at least one point, and
  // its points must run from left to right for the search below to find the right segment.
  if (x <= t.front().x) return t.front().y;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (x <= t[i].x) {
      // The first point at or beyond x closes the segment. Between (0, 0) and (4, 2), x = 1 gives
      // 0 + 2 * 1 / 4 = 0.5.
      const float span = t[i].x - t[i - 1].x;
      return span <= 0 ? std::max(t[i].y, t[i - 1].y) : t[i - 1].y + (t[i].y - t[i - 1].y) * (x - t[i - 1].x) / span;
    }
  return t.back().y;
}

void BuildSky(Object& root, const MissionLayout& L) {
  // The sky picture is 48 x 27 units at 40 px a unit; stretch it over the bounds.
  const Vec2 size = L.boundsMax - L.boundsMin;
  // The centre is raised one unit, so more of the spare height lies above the bounds than below.
  Object* sky = Child(root, "Sky", (L.boundsMin + L.boundsMax) * 0.5f + Vec2{0, 1.0f});
  // The larger ratio wins, so both directions are covered, and the picture is never shrunk. The 4
  // leaves two units spare on each side: bounds of 60 x 20 give 64 / 48 = 1.33 against 24 / 27 =
  // 0.89, so the scale is 1.33.
  const float scale = std::max({1.0f, (size.x + 4) / 48.0f, (size.y + 4) / 27.0f});
  sky->transform().setLocalScale(scale);
  Picture(*sky, "world/sky_hills", {0.5f, 0.5f}, -20, 40);
}

// The post a vehicle drives into to start its job, with a bouncing flag over it;
// hidden until its objective runs. `groundY` is where the flag stands.
Object* BuildSpot(Object& parent, Vec2 at, float groundY, kr::MissionObject* objective) {
  Object* spot = Child(parent, "Spot", at);
  auto* box = spot->AddComponent<eng::BoxCollider2D>();
  box->setSize(kSpotSize);
  box->setIsTrigger(true);
  spot->AddComponent<kr::MissionPosition>()->mission = objective;
  // The trigger stays centred on the layout's point while the flag's foot goes to the ground,
  // which may be lower.
  Object* flag = Child(*spot, "Picture", {at.x, groundY});
  Picture(*flag, "world/marker_flag", {0.5f, 0.0f}, 3);
  auto* marker = spot->AddComponent<kr::SpotMarker>();
  marker->picture = flag;
  // Read back after placing, because the rest height is relative to the spot: with the spot at y 2
  // and the ground at 0.5, under an unscaled root, it is -1.5.
  marker->restHeight = flag->transform().localPosition().y;
  return spot;
}

// The dashed outline of a zone that fills as its objective counts.
Object* BuildZoneMarker(Object& parent, const LayoutBox& zone, kr::MissionObject* objective) {
  // The zone is given relative to its objective, as the trigger box's offset is, so it is turned
  // into the world position that Child expects.
  Object* o = Child(parent, "ZoneMarker", parent.transform().TransformPoint(zone.at));
  auto* marker = o->AddComponent<kr::ZoneMarker>();
  marker->size = zone.size;
  marker->BindRatio(objective, &kr::MissionObject::completeRatio);
  return o;
}

void BuildMissionFrom(Object& root, const MissionLayout& L) {
  // The mission component comes first because the camera follower and the objectives are handed to
  // it further down.
  kr::Mission* mission = AddMission(root, L.missionClass);
  BuildSky(root, L);

  Object* ground = Child(root, "Ground", {0, 0});
  auto* terrain = ground->AddComponent<eng::Terrain2D>();
  terrain->shape = L.terrain;
  for (const auto& h : L.heal) terrain->healHoles.push_back({h.left, h.right});
  root.AddComponent<kr::LevelBounds>()->bottom = L.floorY;

  // Stays null when the layout has no piles; the forks are then left unlinked below.
  kr::DirtSprites* piles = L.piles.empty() ? nullptr : BuildDirtPiles(&root, L.piles);

  std::map<std::string, Object*> vehicles;
  // The objectives look vehicles up by id, so all of them are built first. Ids must be unique: a
  // repeated one would build both vehicles but keep only the later in the map.
  for (const auto& v : L.vehicles) vehicles[v.id] = BuildVehicle(root, v);
  if (piles)
    for (auto* f : root.GetComponentsInChildren<kr::Kopu_Fork>(true)) f->dirts = piles;

  Object* follow = Child(root, "CameraFollow", {0, 0});
  auto* cam = follow->AddComponent<eng::CameraFollow>();
  cam->boundsMin = L.boundsMin;
  cam->boundsMax = L.boundsMax;
  cam->orthographicSize = L.cameraSize;
  mission->camFollow = cam;

  for (std::size_t i = 0; i < L.objectives.size(); ++i) {
    const LayoutObjective& spec = L.objectives[i];
    Object* obj = Child(root, "Objective_" + std::to_string(i) + "_" + spec.kind, spec.at);
    kr::MissionObject* m = AddObjective(*obj, spec.kind);
    // An id that no vehicle has makes at() throw, so the layout must name only vehicles it
    // declares.
    Object* vehicleObj = vehicles.at(spec.vehicle);
    m->targetVehicle = vehicleObj->GetComponent<kr::VehicleBase>();
    m->completeDestroy = spec.completeDestroy;
    std::vector<Object*> children;

    if (spec.zone) {
      auto* box = obj->AddComponent<eng::BoxCollider2D>();
      // The offset is local to the objective, which already stands at spec.at.
      box->setOffset(spec.zone->at);
      box->setSize(spec.zone->size);
      box->setIsTrigger(true);
      children.push_back(BuildZoneMarker(*obj, *spec.zone, m));
    }
    // The spot hangs under the root, not the objective, because its layout point is in world
    // units.
    if (spec.spot) children.push_back(BuildSpot(root, *spec.spot, GroundY(L, spec.spot->x), m));
    if (spec.dumpZone) {
      // Null when the target is not a Kopu; BuildDumpZone accepts that and leaves the fork
      // unlinked.
      auto* kopu = vehicleObj->GetComponent<kr::Vehicle_Kopu>();
      children.push_back(BuildDumpZone(&root, spec.dumpZone->at, spec.dumpZone->size, kopu, m));
    }
    kr::Vehicle_Rumo* rumo = spec.rumo.empty() ? nullptr : vehicles.at(spec.rumo)->GetComponent<kr::Vehicle_Rumo>();
    if (auto* r = vehicleObj->GetComponent<kr::Vehicle_Rumo>()) r->missionObject = m;

    // Each cast picks out the kinds that have the field being set; for other kinds it gives null
    // and the step is skipped. An empty msgID keeps the component's default.
    if (auto* drop = dynamic_cast<kr::MissionObject_DropDirt*>(m)) drop->vehicle_Rumo = rumo;
    if (auto* load = dynamic_cast<kr::MKR_Kopu*>(m)) load->vehicle_Rumo = rumo;
    if (auto* carry = dynamic_cast<kr::MissionObject_CarryDirt*>(m); carry && !spec.msgID.empty())
      carry->msgID = spec.msgID;
    if (auto* pole = dynamic_cast<kr::MissionObject_FillHolePole*>(m); pole && !spec.msgID.empty())
      pole->msgID = spec.msgID;
    if (auto* fill = dynamic_cast<kr::MKT_Tiko*>(m); fill && spec.fill) {
      // The fill rises in its hole from the empty height to the full one.
      Object* hole = Child(root, "HoleFill", {spec.fill->box.at.x, 0});
      Object* pic = eng::Engine::Get().CreateObject("HoleFillPicture", hole);
      // The holder sits at world height 0 and the picture's pivot is its top edge, so start and
      // complete are heights of the fill's surface. With a start of -2 and a picture 2 units high,
      // it spans -4 to -2.
      pic->transform().setLocalPosition({0, spec.fill->start});
      auto* sr = Picture(*pic, "world/dirt_fill", {0.5f, 1.0f}, -6);
      sr->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
      sr->size = spec.fill->box.size;
      fill->tf_hole = pic;
      fill->holepos_start = spec.fill->start;
      fill->holepos_complete = spec.fill->complete;
    }
    for (Object* c : children) {
      // Hidden only once everything is wired. The list hands them to the objective, which can then
      // show them while it runs; the objective object itself stays active.
      c->SetActive(false);
      m->objs_child.push_back(c);
    }
    // Objectives are listed in the layout's order.
    mission->missionObjs.push_back(m);
  }
}

// A missing file, a parse failure and a class that does not fit the index each log an error and
// return nothing, so the caller needs just one fallback.
std::optional<MissionLayout> LoadLayout(std::size_t index) {
  const std::string path = "Datas/Mission_" + std::to_string(index) + ".json";
  const auto text = eng::Resources::LoadText(path);
  if (!text) {
    eng::Log::Error("Mission layout " + path + " is missing");
    return std::nullopt;
  }
  std::string error;
  auto layout = ParseMissionLayout(*text, path, error);
  if (!layout) eng::Log::Error("Mission layout " + error);
  else if (layout->missionClass != kMissionNames[index]) {
    eng::Log::Error("Mission layout " + path + ": class: expected " + kMissionNames[index]);
    layout.reset();
  }
  return layout;
}

}  // namespace

// Skips LoadLayout's check of the class against the mission number, so a test may pass any layout.
void BuildMission(eng::Object& root, const MissionLayout& layout) { BuildMissionFrom(root, layout); }

std::vector<eng::Template> MissionTemplates() {
  std::vector<eng::Template> out;
  for (std::size_t i = 0; i < kMissionNames.size(); ++i) {
    // The index is captured by value because the lambda outlives the loop. The file is read each
    // time the template is built, not when this list is made.
    out.push_back({kMissionNames[i], [i](Object& root) {
                     if (auto layout = LoadLayout(i)) {
                       BuildMissionFrom(root, *layout);
                     } else {
                       // A broken layout is a mission with nothing to do: it completes
                       // at once, so the child is never stuck in an empty scene.
                       AddMission(root, kMissionNames[i]);
                     }
                   }});
  }
  return out;
}

}  // namespace content
