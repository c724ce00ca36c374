#pragma once
// A friend's portrait in the lobby: a tap makes the friend say hello in the dialogue
// box (its own line, "Friend_Hello_00N" by the speaker's number + 1, with its voice)
// and wiggle.
#include <string>

#include "game/ui/DialogueBox.h"

namespace kr {

class FriendPortrait : public eng::Component {
  KR_COMPONENT(FriendPortrait, eng::Component)
 public:
  static constexpr float kWiggleSeconds = 0.7f;
  DialogueBox::Character character = DialogueBox::Kopu;

  static std::string HelloKey(DialogueBox::Character c);
  void OnClick();
  // The wiggle: a few squashes that die down.
  void Update() override;
  bool wiggling() const { return wiggle >= 0; }

 private:
  float wiggle = -1;  // seconds into the wiggle; negative while still
};

}  // namespace kr
