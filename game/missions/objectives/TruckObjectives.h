#pragma once
// The two ways an objective works with the dump truck, each one implementation that
// the objective kinds of the game's data share, differing only in data:
//
//   MissionObject_LoadTruck   a vehicle fills the waiting truck: the truck is frozen at
//                             the objective's position, and every particle of the
//                             vehicle's dirt that enters the zone adds 0.01 and vanishes
//                             1 s later; the 101st finishes. MKR_Kopu (Kopu's dirt) and
//                             MissionObject_DropDirt (Tiko's).
//   MissionObject_DriveTruck  Rumo drives its load to its spot: the truck is freed and
//                             drivable; the spot (MissionPosition) starts its unloading
//                             cycle, whose end arrives as "MissionComplete" and finishes
//                             the objective, whether or not it runs. MRT_Rumo and
//                             MissionObject_CarryDirt, told apart by their lines.
#include <string>

#include "engine/core/Ref.h"
#include "game/missions/MissionObject.h"
#include "game/vehicles/Vehicle_Rumo.h"

namespace kr {

class MissionObject_LoadTruck : public MissionObject {
  KR_COMPONENT(MissionObject_LoadTruck, MissionObject)
 public:
  eng::Ref<Vehicle_Rumo> vehicle_Rumo;  // the truck that receives the dirt

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override { CountNamedContact(other, dirtName_, 0.01f); }
  DialogueBox::Character LineCharacter() const override { return speaker_; }
  std::string OwnLineKey() const override { return line_; }

 protected:
  // Whose dirt counts ("Dirt_Kopu"), who says the line, and its key.
  MissionObject_LoadTruck(const char* dirtName, DialogueBox::Character speaker, const char* line)
      : dirtName_(dirtName), speaker_(speaker), line_(line) {}

 private:
  const char* dirtName_;
  DialogueBox::Character speaker_;
  const char* line_;
};

class MissionObject_DriveTruck : public MissionObject {
  KR_COMPONENT(MissionObject_DriveTruck, MissionObject)
  KR_METHOD_TABLE()
 public:
  void Mission_Start(Mission* parent) override;
  // The truck's unloading cycle has ended (named message from Vehicle_Rumo).
  void MissionComplete() { CompleteObjective(); }
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Rumo; }
  std::string OwnLineKey() const override { return line_; }

 protected:
  explicit MissionObject_DriveTruck(const char* line) : line_(line) {}

 private:
  const char* line_;
};

}  // namespace kr
