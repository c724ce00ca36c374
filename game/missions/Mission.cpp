#include "game/missions/Mission.h"

#include "engine/core/Object.h"
#include "engine/resources/Resources.h"
#include "engine/terrain/Terrain2D.h"
#include "game/localization/LocalizationManager.h"
#include "game/missions/markers/ZoneMarker.h"

namespace kr {

void Mission::StartMission(std::function<void()> OnComplete) {
  onComplete = std::move(OnComplete);
  PreloadSounds();
  PreloadPictures();
  MissionCheck();
}

void Mission::PreloadSounds() const {
  // The shouts' folders, by DialogueBox::Character.
  static constexpr const char* kShouts[] = {"Kopu", "Zeli", "Tiko", "Rumo"};
  std::vector<std::string> clips = {MissionObject::kCompleteClip, VehicleBase::kEngineClip};
  const std::string voices = "AudioFiles/voices/" + LocalizationManager::Instance()->VoiceFolder() + "/";
  for (const auto& ref : missionObjs) {
    const MissionObject* m = ref.get();
    if (!m || m->complete) continue;
    if (const std::string line = m->LineKey(); !line.empty()) clips.push_back(voices + line);
    if (const int who = m->LineCharacter(); who >= 0 && who < int(std::size(kShouts)))
      for (int n = 1; n <= 3; ++n) clips.push_back(VoiceFXPath(kShouts[who], n));
  }
  eng::Resources::PreloadAudioClips(clips);
}

void Mission::PreloadPictures() const {
  // The ground's art, which the terrain reads when it first paints, in the frame after
  // this one; the zone marker's art, which an objective made later in the mission reads.
  eng::Resources::PreloadTextures({"world/ground", ZoneMarker::kDashArt, ZoneMarker::kTickArt});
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
