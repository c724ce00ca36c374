#pragma once
// Kopu loads the waiting dump truck: the truck is frozen at this objective's
// position, and every particle of Kopu's ("Dirt_Kopu") that enters the zone adds
// 0.01 and vanishes 1 s later; the 101st finishes.
#include "engine/core/Ref.h"
#include "game/missions/MissionObject.h"
#include "game/vehicles/Vehicle_Rumo.h"

namespace kr {

class MKR_Kopu : public MissionObject {
  KR_COMPONENT(MKR_Kopu, MissionObject)
 public:
  static constexpr const char* checkname = "Dirt_Kopu";
  eng::Ref<Vehicle_Rumo> vehicle_Rumo;  // the truck that receives the dirt

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override { CountNamedContact(other, checkname, 0.01f); }
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Kopu; }
  std::string LineKey() const override { return "Mission_3_1"; }
};

}  // namespace kr
