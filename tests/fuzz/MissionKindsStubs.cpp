// The names the layout reader accepts, without the game that makes them: the fuzz
// target reads layouts and builds nothing.
#include "content/missions/MissionKinds.h"

namespace content {

const std::map<std::string, MissionFactory>& MissionClasses() {
  static const std::map<std::string, MissionFactory> m{{"Mission_DigAndFill", nullptr}, {"Mission_Zeli", nullptr}};
  return m;
}
const std::map<std::string, ObjectiveFactory>& ObjectiveKinds() {
  static const std::map<std::string, ObjectiveFactory> m{
      {"MissionObject_DigHole", nullptr}, {"MissionObject_FillHolePole", nullptr}, {"MissionObject_DropDirt", nullptr},
      {"MissionObject_CarryDirt", nullptr}, {"MKT_Kopu", nullptr}, {"MKT_Tiko", nullptr}, {"MKR_Kopu", nullptr},
      {"MRT_Rumo", nullptr}, {"MRT_Tiko", nullptr}};
  return m;
}
const std::map<std::string, VehicleFactory>& VehicleKinds() {
  static const std::map<std::string, VehicleFactory> m{
      {"Kopu", nullptr}, {"Tiko", nullptr}, {"Zeli", nullptr}, {"Rumo", nullptr}};
  return m;
}

}  // namespace content
