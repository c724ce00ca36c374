#include "game/missions/Mission.h"

namespace kr {

void MissionObject::Mission_Start(Mission* parent) {
  completeRatio = 0;
  isplay = true;
  parentMission = parent;
}

void Mission::StartMission(std::function<void()> OnComplete) {
  onComplete = std::move(OnComplete);
  MissionCheck();
}

void Mission::MissionCheck() {
  for (auto& ref : missionObjs) {
    MissionObject* m = ref.get();
    if (!m || m->complete) continue;
    m->Mission_Start(this);
    return;
  }
  CompleteMission();
}

void Mission::CompleteMission() {
  if (onComplete) onComplete();
}

}  // namespace kr
