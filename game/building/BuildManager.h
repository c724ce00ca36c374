#pragma once
// The building site: the chosen building grows by its progress each time the site
// is shown; a finished building shows the finish control, whose ending returns to
// the lobby.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Ui.h"

namespace kr {

class BuildManager : public eng::Component {
  KR_COMPONENT(BuildManager, eng::Component)
  KR_METHOD_TABLE()
 public:
  eng::Ref<eng::Object> obj_Build;
  eng::Ref<eng::SpriteRenderer> spr_Building;
  eng::Ref<eng::SpriteRenderer> spr_BuildingGuide;
  std::vector<eng::SpritePtr> sprite_builds;
  eng::Ref<eng::CanvasGroup> canvasGroup;  // holds the finish control
  eng::Ref<eng::AudioSource> as_Consturct, as_Clap, as_pan;

  float buildRatio() const { return ratio; }
  void setBuildRatio(float v);
  void Setting_Building(int index);
  void Show();
  void Hide();
  void OnClick_BuildEnd();

 private:
  void ReturnLobby();
  void BuildRatioDraw();
  void PlayAudioSource(eng::AudioSource* audio, bool play);
  void Play_Ending();
  // A line of a randomly drawn speaker: the pattern's number is the speaker + 1.
  void Speak(const char* pattern);
  eng::Task BuildAnimation(eng::Vec2 targetsize);
  float ratio = 0;
  eng::TaskHandle growth;
};

}  // namespace kr
