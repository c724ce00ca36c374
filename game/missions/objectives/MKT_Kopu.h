#pragma once
// Kopu fills Tiko's drum forkful by forkful: each forkful dumped into the dump zone
// arrives as "AddComplete" with its worth (0.1 to 0.3), and a total of 1 finishes,
// whether or not the objective runs. Kopu's own dirt ("Dirt_Kopu") entering the
// objective's zone adds only 0.00001 and vanishes 1 s later.
#include "game/missions/MissionObject.h"

namespace kr {

class MKT_Kopu : public MissionObject {
  KR_COMPONENT(MKT_Kopu, MissionObject)
  KR_METHOD_TABLE()
 public:
  static constexpr const char* checkname = "Dirt_Kopu";

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override { CountNamedContact(other, checkname, 0.00001f); }
  // A forkful's worth, by named message from the dump zone.
  void AddComplete(float value);
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Kopu; }
  std::string OwnLineKey() const override { return "Mission_2_1"; }
};

}  // namespace kr
