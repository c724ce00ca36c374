#pragma once
// The building site: the chosen building grows by its progress each time the site
// is shown, with dust along its top edge and a construction sound; a character
// comments, and an unfinished building goes back to the mission list. A finished
// one starts the mini-buses and shows the finish control, whose ending returns to
// the lobby.
//
// The component sits on the site object itself (`obj_Build`), so hiding the site
// ends its growth task with it: nothing of the site acts after the child has gone
// home. For the same reason hiding also drops a pending return to the lobby.
//
// The site hands the child back to the game's flow through two callbacks the scene
// wires: `onUnfinished` after an unfinished building has been shown, `onEnded` when
// the ending is over.
#include <functional>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Ui.h"

namespace kr {

class DialogueBox;
class MiniBus;

class BuildManager : public eng::Component {
  KR_COMPONENT(BuildManager, eng::Component)
  KR_METHOD_TABLE()
 public:
  // Scene wiring.
  eng::Ref<eng::Object> obj_Build;
  eng::Ref<eng::SpriteRenderer> spr_Building;
  eng::Ref<eng::SpriteRenderer> spr_BuildingGuide;
  std::vector<eng::SpritePtr> sprite_builds;
  eng::Ref<eng::ParticleSystem> ps_dust;  // a child of the building, at its top edge
  std::vector<eng::Ref<MiniBus>> minibus;
  eng::Ref<eng::Object> obj_DragitemRoot;
  std::vector<eng::Ref<eng::ParticleSystem>> particles_ending;
  eng::Ref<eng::CanvasGroup> canvasGroup;  // holds the finish control
  eng::Ref<eng::AudioSource> as_Consturct, as_Clap, as_pan;
  std::vector<eng::SpritePtr> spr_friends;  // the four friends on the keepsake picture
  std::function<void()> onUnfinished;  // back to the mission list
  std::function<void()> onEnded;       // back to the lobby

  DialogueBox* dialogueBox();
  float buildRatio() const { return ratio; }
  void setBuildRatio(float v);
  // Takes building `index` and starts it anew: no progress, no mission finished for it.
  void Setting_Building(int index);
  // Mission `number` is finished for the building: its progress grows by one step
  // (capped at 1), and a building that is complete now is remembered across runs.
  void FinishMission(int number);
  int buildingIndex() const { return building; }
  // How many missions have been finished for this building, and whether `number` is one.
  int finishedMissions() const { return finishedCount; }
  bool isMissionFinished(int number) const;
  void Show();
  void Hide();
  // The site is showing the child something: the building growing, a friend's line
  // about it, or the ending after the finish control.
  bool showing();
  // Saves the keepsake picture, plays the ending and returns to the lobby 6 s later.
  void OnClick_BuildEnd();

  static constexpr float kMissionStep = 0.34f;
  static constexpr int kMissionsPerBuilding = 3;
  static constexpr float kGrowSeconds = 2.0f;
  static constexpr float kWaitSeconds = 3.0f;
  static constexpr float kEndingSeconds = 6.0f;
  // The building images' scale, which the dust reads its width by.
  static constexpr float kPixelsPerUnit = 100.0f;

 private:
  void ReturnLobby();
  void BuildRatioDraw();
  void PlayAudioSource(eng::AudioSource* audio, bool play);
  void Play_Ending();
  void Stop_Ending();
  void RemoveMiniBusDragItem();
  // A line of a randomly drawn speaker: the pattern's number is the speaker + 1.
  void Speak(const char* pattern);
  eng::Task BuildAnimation(eng::Vec2 targetsize);

  eng::Ref<DialogueBox> db;
  float ratio = 0;
  int building = -1;
  int finishedCount = 0;
  unsigned finishedMask = 0;  // bit n: mission n finished for this building
  eng::TaskHandle growth;
};

}  // namespace kr
