#pragma once
// Kopu digs the hole: every dirt particle that falls into the zone (any spawner's)
// shrinks to 0.8 of its size, vanishes 3 s later and adds 0.01; the 101st finishes.
#include "game/missions/MissionObject.h"

namespace kr {

class MissionObject_DigHole : public MissionObject {
  KR_COMPONENT(MissionObject_DigHole, MissionObject)
 public:
  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Kopu; }
  std::string OwnLineKey() const override { return "Mission_1_1"; }
};

}  // namespace kr
