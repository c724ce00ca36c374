#pragma once
// Rumo drives its load to its spot: the truck is freed and drivable; the spot
// (MissionPosition) starts its unloading cycle, whose end arrives as
// "MissionComplete" and finishes the objective, whether or not it runs.
#include <string>

#include "game/missions/MissionObject.h"

namespace kr {

class MissionObject_CarryDirt : public MissionObject {
  KR_COMPONENT(MissionObject_CarryDirt, MissionObject)
  KR_METHOD_TABLE()
 public:
  std::string msgID = "Mission_4_2";

  void Mission_Start(Mission* parent) override;
  // The truck's unloading cycle has ended (named message from Vehicle_Rumo).
  void MissionComplete() { CompleteObjective(); }
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Rumo; }
  std::string LineKey() const override { return msgID; }
};

}  // namespace kr
