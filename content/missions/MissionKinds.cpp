/*
 * Maps the names written in a mission layout to functions that make the things named. Each
 * template instance is a plain function returning the base class pointer, which lets components of
 * different classes share one table. The tables are const and their keys double as the list of
 * accepted names.
 */
#include "content/missions/MissionKinds.h"

#include "content/templates/Vehicles.h"
#include "engine/core/Object.h"
#include "game/missions/objectives/MKR_Kopu.h"
#include "game/missions/objectives/MKT_Kopu.h"
#include "game/missions/objectives/MKT_Tiko.h"
#include "game/missions/objectives/MRT_Rumo.h"
#include "game/missions/objectives/MRT_Tiko.h"
#include "game/missions/objectives/MissionObject_CarryDirt.h"
#include "game/missions/objectives/MissionObject_DigHole.h"
#include "game/missions/objectives/MissionObject_DropDirt.h"
#include "game/missions/objectives/MissionObject_FillHolePole.h"
#include "game/missions/Missions.h"

namespace content {

namespace {
// What AddComponent returns must convert to the base pointer, so a class outside the kr::Mission
// family does not compile here.
template <class T>
kr::Mission* MakeMission(eng::Object& root) {
  return root.AddComponent<T>();
}
template <class T>
kr::MissionObject* MakeObjective(eng::Object& o) {
  return o.AddComponent<T>();
}
}  // namespace

// Built on the first call rather than at program start, so it does not depend on the order in
// which other files' globals are initialised.
const std::map<std::string, MissionFactory>& MissionClasses() {
  static const std::map<std::string, MissionFactory> kinds{
      {"Mission_DigAndFill", MakeMission<kr::Mission_DigAndFill>},
      {"Mission_Kopu_Tiko", MakeMission<kr::Mission_Kopu_Tiko>},
      {"Mission_Kopu_Rumo", MakeMission<kr::Mission_Kopu_Rumo>},
      {"Mission_DropAndCarry", MakeMission<kr::Mission_DropAndCarry>},
      {"Mission_Rumo_Tiko", MakeMission<kr::Mission_Rumo_Tiko>},
      {"Mission_Zeli", MakeMission<kr::Mission_Zeli>},
  };
  return kinds;
}

// The layout reader's rules on required fields compare these same strings, so a key renamed here
// must be renamed there too.
const std::map<std::string, ObjectiveFactory>& ObjectiveKinds() {
  static const std::map<std::string, ObjectiveFactory> kinds{
      {"MissionObject_DigHole", MakeObjective<kr::MissionObject_DigHole>},
      {"MissionObject_FillHolePole", MakeObjective<kr::MissionObject_FillHolePole>},
      {"MissionObject_DropDirt", MakeObjective<kr::MissionObject_DropDirt>},
      {"MissionObject_CarryDirt", MakeObjective<kr::MissionObject_CarryDirt>},
      {"MKT_Kopu", MakeObjective<kr::MKT_Kopu>},
      {"MKT_Tiko", MakeObjective<kr::MKT_Tiko>},
      {"MKR_Kopu", MakeObjective<kr::MKR_Kopu>},
      {"MRT_Rumo", MakeObjective<kr::MRT_Rumo>},
      {"MRT_Tiko", MakeObjective<kr::MRT_Tiko>},
  };
  return kinds;
}

const std::map<std::string, VehicleFactory>& VehicleKinds() {
  // These builders already have the factory's signature and need no wrapper.
  static const std::map<std::string, VehicleFactory> kinds{
      {"Kopu", BuildKopu}, {"Tiko", BuildTiko}, {"Zeli", BuildZeli}, {"Rumo", BuildRumo}};
  return kinds;
}

}  // namespace content
