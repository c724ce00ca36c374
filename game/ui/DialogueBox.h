#pragma once
// The speech bubble the vehicles talk through: a speaker's picture, the localised
// line, its recorded voice (in the language of the text shown) and a pop-up sound;
// it hides itself 5 seconds after an Open, or half a second after its voice ends
// when that is later. An Open while a line shows replaces the line and its close.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "engine/ui/Ui.h"

namespace kr {

class DialogueBox : public eng::Component {
  KR_COMPONENT(DialogueBox, eng::Component)
  KR_METHOD_TABLE()
 public:
  enum Character { Kopu = 0, Zeli = 1, Tiko = 2, Rumo = 3, End = 4 };

  // Scene wiring.
  std::vector<eng::SpritePtr> sprites_dialogue;  // one per speaker, by Character
  eng::Ref<eng::Image> img_dialogue;
  eng::Ref<eng::Text> txt_msg;
  eng::AudioClip ac_show;  // the pop-up sound

  void Open(Character character, std::string msgid);
  // Hides the box and drops every pending close.
  void Close();
  // A line shows: opened and not yet closed.
  bool speaking() const { return IsInvoking("Close"); }
  eng::CanvasGroup* canvasGroup();

  static constexpr float kShowSeconds = 5.0f;
  static constexpr float kAfterVoiceSeconds = 0.5f;

 private:
  eng::Ref<eng::CanvasGroup> canvasgroup;
};

}  // namespace kr
