#pragma once
// Rumo carries a load to its spot: the truck is freed and drivable; the spot
// (MissionPosition) starts its unloading cycle, whose end arrives as
// "MissionComplete" and finishes the objective, whether or not it runs.
#include "game/missions/MissionObject.h"

namespace kr {

class MRT_Rumo : public MissionObject {
  KR_COMPONENT(MRT_Rumo, MissionObject)
  KR_METHOD_TABLE()
 public:
  void Mission_Start(Mission* parent) override;
  // The truck's unloading cycle has ended (named message from Vehicle_Rumo).
  void MissionComplete() { CompleteObjective(); }
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Rumo; }
  std::string LineKey() const override { return "Mission_5_1"; }
};

}  // namespace kr
