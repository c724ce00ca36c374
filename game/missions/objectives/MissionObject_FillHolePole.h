#pragma once
// Zeli fills the hole by the pole: every dirt particle that falls into the zone
// (any spawner's) is drawn at 0.6 x 0.6 and adds 0.01; the 101st finishes.
#include <string>

#include "game/missions/MissionObject.h"

namespace kr {

class MissionObject_FillHolePole : public MissionObject {
  KR_COMPONENT(MissionObject_FillHolePole, MissionObject)
 public:

  void Mission_Start(Mission* parent) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  DialogueBox::Character LineCharacter() const override { return DialogueBox::Zeli; }
  std::string OwnLineKey() const override { return "Mission_6_1"; }
};

}  // namespace kr
