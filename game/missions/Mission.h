#pragma once
// A mission: a cloned template that runs its objectives one at a time, in list
// order, and reports its completion through the action the flow controller gives it.
// The check that starts the next objective is stateless: it starts the first
// objective not yet complete, so calling it while one runs starts that one afresh.
#include <functional>
#include <vector>

#include "engine/camera/CameraFollow.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/missions/MissionObject.h"

namespace kr {

class Mission : public eng::Component {
  KR_COMPONENT(Mission, eng::Component)
 public:
  // Template wiring: the camera follower (its target becomes each starting
  // objective's vehicle) and the objectives in running order (absent entries skip).
  eng::Ref<eng::CameraFollow> camFollow;
  std::vector<eng::Ref<MissionObject>> missionObjs;

  // Stores the callback (may be empty), decodes the sounds the objectives will play
  // (PreloadSounds) and the pictures the mission's later frames read (PreloadPictures),
  // then starts the first objective to do.
  virtual void StartMission(std::function<void()> OnComplete);
  // The sounds of the objectives, decoded now, in the frame that builds the mission,
  // instead of in the frame that first plays each (on the web page, where decoding
  // is not on threads, a voice line took that frame past its budget): each line in
  // the voice language, its speaker's shouts, the completion sound, the engine's hum.
  void PreloadSounds() const;
  // The pictures the mission first reads after the frame that builds it, decoded in
  // that frame, as the sounds are: the ground's art and the zone marker's.
  void PreloadPictures() const;
  // Calls the completion callback, if any. The flow controller destroys the mission.
  virtual void CompleteMission();
  // Starts the first objective still to do, or completes the mission.
  void MissionCheck();

 protected:
  // Initialises, then builds, every active terrain on the mission and below it, in
  // the order found. The mission classes run it on their first activation.
  void BuildTerrains();

 private:
  std::function<void()> onComplete;
};

}  // namespace kr
