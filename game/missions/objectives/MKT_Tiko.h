#pragma once
// Tiko pours Kopu's load into the hole: every dirt particle that falls into the zone
// (any spawner's) is drawn at 0.6 x 0.6 and adds 0.01 (capped at 1), and the hole's
// fill graphic rises with the ratio from its empty to its full height; the 101st
// contact fills it.
#include "engine/core/Ref.h"
#include "game/missions/MissionObject.h"

namespace kr {

class MKT_Tiko : public MissionObject {
  KR_COMPONENT(MKT_Tiko, MissionObject)
 public:
  // The fill graphic and its local heights when empty and when full.
  eng::Ref<eng::Object> tf_hole;
  float holepos_start = 0;
  float holepos_complete = 0;

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Tiko; }
  std::string OwnLineKey() const override { return "Mission_2_2"; }
};

}  // namespace kr
