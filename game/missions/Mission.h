#pragma once
// A mission: a cloned template that runs its objectives one at a time and reports
// its completion through the action the flow controller gives it.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kr {

class Mission;

// The base of every objective: what the mission's walk over its objectives needs.
class MissionObject : public eng::Component {
  KR_COMPONENT(MissionObject, eng::Component)
 public:
  bool complete = false;
  bool isplay = false;
  float completeRatio = 0;
  virtual void Mission_Start(Mission* parent);

 protected:
  eng::Ref<Mission> parentMission;
};

class Mission : public eng::Component {
  KR_COMPONENT(Mission, eng::Component)
 public:
  std::vector<eng::Ref<MissionObject>> missionObjs;
  virtual void StartMission(std::function<void()> OnComplete);
  virtual void CompleteMission();
  void MissionCheck();

 private:
  std::function<void()> onComplete;
};

}  // namespace kr
