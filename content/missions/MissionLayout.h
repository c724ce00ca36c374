#pragma once
// A mission's layout as data: the ground's shape, the vehicles and where they stand,
// the dirt piles, and the objectives in running order with their zones and spots.
// One file per mission (assets/Datas/Mission_N.json, from content/Datas); one reader;
// a missing or wrong field is an error that names the file and the field.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace content {

struct LayoutBox {
  eng::Vec2 at;    // centre, world units
  eng::Vec2 size;  // width and height
};

struct LayoutVehicle {
  std::string id;    // how objectives name it
  std::string kind;  // "Kopu", "Tiko", "Zeli" or "Rumo"
  eng::Vec2 at;
  bool mirrored = false;
};

// A healable hole, from x `left` to `right`: ground that starts see-through over it
// and is painted back in where expiring dirt comes to rest.
struct LayoutHeal {
  float left = 0, right = 0;
};

// The fill picture of a hole that rises with an objective's progress.
struct LayoutFill {
  LayoutBox box;   // where the picture stands when full
  float start = 0; // local heights of the picture, empty and full
  float complete = 0;
};

struct LayoutObjective {
  std::string kind;     // the objective class
  std::string vehicle;  // id of the target vehicle
  eng::Vec2 at;         // the objective's own place (where a parked truck waits)
  // The counting trigger, a collider of the objective's own object: its centre is held
  // relative to `at` (the file writes it in the level's frame, as every point).
  std::optional<LayoutBox> zone;
  std::optional<eng::Vec2> spot;      // where the vehicle must drive to start its job
  // The world x span the vehicle is kept in while the objective runs ([left, right]);
  // without it, the level's ends.
  std::optional<eng::Vec2> area;
  std::optional<LayoutBox> dumpZone;  // where the excavator tips its shovel
  std::string rumo;                   // id of the truck that receives dirt (if any)
  std::optional<LayoutFill> fill;
  std::string msgID;                  // empty: the kind's own line
  bool completeDestroy = true;
};

struct MissionLayout {
  std::string file;
  std::string missionClass;
  float cameraSize = 6.0f;            // half the view height, world units
  eng::Vec2 boundsMin, boundsMax;     // what the camera may show
  float floorY = -10.0f;              // below this, dirt expires and vehicles are put back
  std::vector<eng::Vec2> terrain;     // surface points, left to right
  std::vector<LayoutHeal> heal;
  std::vector<eng::Vec2> piles;       // bottom centres, in scooping order
  std::vector<LayoutVehicle> vehicles;
  std::vector<LayoutObjective> objectives;

  const LayoutVehicle* Vehicle(const std::string& id) const;
};

// Parses a layout; on failure returns nullopt and sets `error` to
// "FILE: FIELD: what is wrong".
std::optional<MissionLayout> ParseMissionLayout(const std::string& text, const std::string& file, std::string& error);

}  // namespace content
