/*
 * Runs objectives in list order: each check starts the first one not yet complete, and when none
 * is left the stored action runs.
 */
#include "game/missions/Mission.h"

#include "engine/core/Object.h"
#include "engine/terrain/Terrain2D.h"

namespace kr {

void Mission::StartMission(std::function<void()> OnComplete) {
  onComplete = std::move(OnComplete);
  MissionCheck();
}

// Only `complete` is tested, so a call while an objective runs starts that objective again.
void Mission::MissionCheck() {
  for (const auto& ref : missionObjs) {
    MissionObject* m = ref.get();
    // An objective destroyed after its hand-over reads as null and is passed over.
    if (!m || m->complete) continue;
    m->Mission_Start(this);
    return;
  }
  CompleteMission();
}

void Mission::CompleteMission() {
  if (onComplete) onComplete();
}

void Mission::BuildTerrains() {
  for (eng::Terrain2D* t : gameObject()->GetComponentsInChildren<eng::Terrain2D>()) {
    if (!t->isActiveAndEnabled()) continue;
    t->Initialize();
    t->BuildGround();
  }
}

}  // namespace kr
