// The mission templates, one per entry of the mission catalogue, in its order (the
// mission numbers). Each is built from its layout file by one builder: the ground, the
// sky, the piles, the vehicles, the camera follower and the objectives with their
// zones and spots, every class and kind made from the layout's names (MissionKinds.h).
#include "content/templates/MissionTemplates.h"

#include <algorithm>
#include <map>

#include "content/missions/MissionCatalogue.h"
#include "content/missions/MissionKinds.h"
#include "content/missions/MissionLayout.h"
#include "content/templates/Vehicles.h"
#include "engine/camera/CameraFollow.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/terrain/Terrain2D.h"
#include "game/core/LevelBounds.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/missions/objectives/MKT_Tiko.h"
#include "game/missions/objectives/TruckObjectives.h"
#include "game/missions/MissionPosition.h"
#include "game/missions/Mission.h"
#include "game/missions/markers/SpotMarker.h"
#include "game/missions/markers/TargetArrow.h"
#include "game/missions/markers/ZoneMarker.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Rumo.h"

namespace content {

namespace {
using eng::Object;
using eng::Vec2;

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

// The reader has refused every name the kinds do not know, so each lookup finds one.
kr::Mission* AddMission(Object& root, const std::string& cls) { return MissionClasses().at(cls)(root); }
kr::MissionObject* AddObjective(Object& o, const std::string& kind) { return ObjectiveKinds().at(kind)(o); }
Object* BuildVehicle(Object& root, const LayoutVehicle& v) { return VehicleKinds().at(v.kind)(&root, v.at, v.mirrored); }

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
  kr::Mission* mission = AddMission(root, L.missionClass);
  BuildSky(root, L);

  Object* ground = Child(root, "Ground", {0, 0});
  auto* terrain = ground->AddComponent<eng::Terrain2D>();
  terrain->shape = L.terrain;
  for (const auto& h : L.heal) terrain->healHoles.push_back({h.left, h.right});
  auto* bounds = root.AddComponent<kr::LevelBounds>();
  bounds->bottom = L.floorY;
  if (!L.terrain.empty()) {
    bounds->left = L.terrain.front().x;
    bounds->right = L.terrain.back().x;
  }

  kr::DirtSprites* piles = L.piles.empty() ? nullptr : BuildDirtPiles(&root, L.piles);

  std::map<std::string, Object*> vehicles;
  for (const auto& v : L.vehicles) vehicles[v.id] = BuildVehicle(root, v);
  if (piles)
    for (auto* f : root.GetComponentsInChildren<kr::Kopu_Fork>(true)) f->dirts = piles;

  Object* follow = Child(root, "CameraFollow", {0, 0});
  auto* cam = follow->AddComponent<eng::CameraFollow>();
  cam->boundsMin = L.boundsMin;
  cam->boundsMax = L.boundsMax;
  cam->orthographicSize = L.cameraSize;
  mission->camFollow = cam;
  // The arrow at the screen's edge towards a goal the view cannot take in.
  Object* arrow = Child(root, "TargetArrow", {0, 0});
  auto* pointer = arrow->AddComponent<kr::TargetArrow>();
  pointer->follow = cam;
  Object* arrowPicture = Child(*arrow, "Picture", {0, 0});
  Picture(*arrowPicture, "world/marker_arrow", {0.5f, 0.0f}, 30, 90);
  arrowPicture->SetActive(false);
  pointer->picture = arrowPicture;

  for (std::size_t i = 0; i < L.objectives.size(); ++i) {
    const LayoutObjective& objective = L.objectives[i];
    Object* obj = Child(root, "Objective_" + std::to_string(i) + "_" + objective.kind, objective.at);
    kr::MissionObject* m = AddObjective(*obj, objective.kind);
    Object* vehicleObj = vehicles.at(objective.vehicle);
    m->targetVehicle = vehicleObj->GetComponent<kr::VehicleBase>();
    m->completeDestroy = objective.completeDestroy;
    if (objective.area) {
      m->areaLeft = objective.area->x;
      m->areaRight = objective.area->y;
    }
    std::vector<Object*> children;

    if (objective.zone) {
      auto* box = obj->AddComponent<eng::BoxCollider2D>();
      box->setOffset(objective.zone->at);
      box->setSize(objective.zone->size);
      box->setIsTrigger(true);
      children.push_back(BuildZoneMarker(*obj, *objective.zone, m));
    }
    if (objective.spot) children.push_back(BuildSpot(root, *objective.spot, GroundY(L, objective.spot->x), m));
    if (objective.dumpZone) {
      auto* kopu = vehicleObj->GetComponent<kr::Vehicle_Kopu>();
      children.push_back(BuildDumpZone(&root, objective.dumpZone->at, objective.dumpZone->size, kopu, m));
    }
    kr::Vehicle_Rumo* rumo = objective.rumo.empty() ? nullptr : vehicles.at(objective.rumo)->GetComponent<kr::Vehicle_Rumo>();
    if (auto* r = vehicleObj->GetComponent<kr::Vehicle_Rumo>()) r->missionObject = m;

    if (auto* load = dynamic_cast<kr::MissionObject_LoadTruck*>(m)) load->vehicle_Rumo = rumo;
    m->msgID = objective.msgID;
    if (auto* fill = dynamic_cast<kr::MKT_Tiko*>(m); fill && objective.fill) {
      // The fill rises in its hole from the empty height to the full one.
      Object* hole = Child(root, "HoleFill", {objective.fill->box.at.x, 0});
      Object* pic = eng::Engine::Get().CreateObject("HoleFillPicture", hole);
      pic->transform().setLocalPosition({0, objective.fill->start});
      auto* sr = Picture(*pic, "world/dirt_fill", {0.5f, 1.0f}, -6);
      sr->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
      sr->size = objective.fill->box.size;
      fill->tf_hole = pic;
      fill->holepos_start = objective.fill->start;
      fill->holepos_complete = objective.fill->complete;
    }
    for (Object* c : children) {
      c->SetActive(false);
      m->objs_child.push_back(c);
    }
    mission->missionObjs.push_back(m);
  }
}

std::optional<MissionLayout> LoadLayout(const MissionEntry& entry) {
  const std::string& path = entry.layout;
  const auto text = eng::Resources::LoadText(path);
  if (!text) {
    eng::Log::Error("Mission layout " + path + " is missing");
    return std::nullopt;
  }
  std::string error;
  auto layout = ParseMissionLayout(*text, path, error);
  if (!layout) eng::Log::Error("Mission layout " + error);
  return layout;
}

}  // namespace

// Skips LoadLayout's check of the class against the mission number, so a test may pass any layout.
void BuildMission(eng::Object& root, const MissionLayout& layout) { BuildMissionFrom(root, layout); }

std::vector<eng::Template> MissionTemplates() {
  std::vector<eng::Template> out;
  for (const MissionEntry& entry : MissionCatalogue()) {
    out.push_back({entry.name, [entry](Object& root) {
                     if (auto layout = LoadLayout(entry)) {
                       BuildMissionFrom(root, *layout);
                     } else {
                       // A broken layout is a mission with nothing to do: it completes
                       // at once, so the child is never stuck in an empty scene.
                       if (auto cls = MissionClasses().find(entry.name); cls != MissionClasses().end())
                         cls->second(root);
                       else
                         root.AddComponent<kr::Mission>();
                     }
                   }});
  }
  return out;
}

}  // namespace content
