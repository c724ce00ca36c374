#pragma once
// Tiko pours where Rumo tipped its load: the first particle of Tiko's ("Dirt_Tiko")
// that enters the zone adds 1.01 and finishes at once; it vanishes 1 s later.
#include "game/missions/MissionObject.h"

namespace kr {

class MRT_Tiko : public MissionObject {
  KR_COMPONENT(MRT_Tiko, MissionObject)
 public:
  static constexpr const char* checkname = "Dirt_Tiko";

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override { CountNamedContact(other, checkname, 1.01f); }
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Tiko; }
  std::string OwnLineKey() const override { return "Mission_5_2"; }
};

}  // namespace kr
